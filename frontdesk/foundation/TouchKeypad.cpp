/*
 * Builds a grid of buttons from rows of keys and sends each pressed key to the control in
 * GKeyTargetHandle. Showing the keypad re-enables the opener, picks a target if none is set and
 * places the window. After that, execModal waits in its own event loop until a key closes the form
 * or the opener calls CloseTouchKeypad.
 */
#include "TouchKeypad.h"

#include "GlobalVal.h"
#include "KeySimulation.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

TTouchKeypad::TTouchKeypad(const QList<QList<Key>>& rows, QWidget* parent) : TForm(parent)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    auto* grid = new QGridLayout(this);
    grid->setSpacing(2);
    grid->setContentsMargins(2, 2, 2, 2);
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            const Key key = rows[r][c];
            auto* button = new QPushButton(QString::fromUtf8(key.caption), this);
            button->setObjectName(QStringLiteral("key%1_%2").arg(r).arg(c));
            button->setFixedSize(50, 50);
            button->setFocusPolicy(Qt::NoFocus);
            grid->addWidget(button, r, c);
            // Captured by value: rows belongs to the caller and may be gone by the time of a
            // click.
            connect(button, &QPushButton::clicked, this, [this, key] { keyClick(key); });
        }
    }
}

int TTouchKeypad::execModal()
{
    // Shown like a modal window, but the opener's edits keep taking touches meanwhile.
    QEventLoop loop;
    connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    show();
    // If the form closed while being shown, finished has already fired and the loop would never
    // quit.
    if (isVisible())
        loop.exec();
    return ModalResult;
}

void TTouchKeypad::FormShow()
{
    if (QWidget* opener = openerForm())
        opener->setEnabled(true);
    raise();
    // OpenTouchKeypad clears the target before setup, so a target chosen since then wins over the
    // default.
    if (!GKeyTargetHandle && defaultTarget())
        GKeyTargetHandle = defaultTarget();
    move(placement());
}

void TTouchKeypad::keyClick(const Key& key)
{
    // Tested first, so a key of 0 sends nothing, whatever its closesAfter says.
    if (key.key == 0) {
        setModalResultAndClose(mrCancel);
        return;
    }
    SendKeyToControl(key.key, GKeyTargetHandle, true);
    if (key.closesAfter) {
        // The key is posted: let it reach the edit before the keypad goes.
        QCoreApplication::processEvents();
        setModalResultAndClose(mrOk);
    }
}

void SelectAllText(QWidget* edit)
{
    if (auto* line = qobject_cast<QLineEdit*>(edit))
        line->selectAll();
}

void ClearKeyTarget() { GKeyTargetHandle = nullptr; }

void CloseTouchKeypad(TTouchKeypad* keypad)
{
    if (keypad)
        keypad->Close();
}
