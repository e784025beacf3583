#pragma once

#include "TouchKeypad.h"

// The numeric keypad without a close key, for the table search; its opener closes it.
class TfrmKeyBoardForNum : public TTouchKeypad
{
    Q_OBJECT

public:
    explicit TfrmKeyBoardForNum(QWidget* parent = nullptr);

    QPointer<QWidget> Ffrmparent;
    QPointer<QObject> FHandleParentFocusDef;
    QPoint FpointCursorForNum;

protected:
    QObject* defaultTarget() const override { return FHandleParentFocusDef; }
    QWidget* openerForm() const override { return Ffrmparent; }
    QPoint placement() const override;
};

void OpenKeyBoardForNum(TfrmKeyBoardForNum*& field, QWidget* opener, QWidget* edit, QPoint touchPoint);
