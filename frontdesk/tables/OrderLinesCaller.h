#pragma once

// What a screen that opens the line dialogs for its order gives them: its line query, standing on the current
// line, and the reload of its lines and totals. The take-away screen is one; the bill screen is reached
// directly.

class TQuery;

class TOrderLinesCaller
{
public:
    virtual ~TOrderLinesCaller() = default;
    virtual TQuery& orderLines() = 0;
    virtual void reloadOrderLines() = 0;
};
