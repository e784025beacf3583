#pragma once

#include "TouchKeypad.h"

// The numeric keypad with a close key, for money and password edits.
class TfrmKeyBoardDoc : public TTouchKeypad
{
    Q_OBJECT

public:
    explicit TfrmKeyBoardDoc(QWidget* parent = nullptr);

    QPointer<QWidget> FfrmparentDoc;
    QPointer<QObject> FHandleParentFocusDefDoc;
    QPoint FpointCursorFoDoc;

protected:
    QObject* defaultTarget() const override { return FHandleParentFocusDefDoc; }
    QWidget* openerForm() const override { return FfrmparentDoc; }
    QPoint placement() const override;
};

void OpenKeyBoardDoc(TfrmKeyBoardDoc*& field, QWidget* opener, QWidget* edit, QPoint touchPoint);
