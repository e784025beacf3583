/*
 * Changes the quantity of one order line, which the caller names by bill number and line key.
 * FormShow loads the line and remembers its quantity twice: as a number in FdouNumOrg, to
 * recognise an unchanged entry, and as text in lblorgNum, to restore after an oversized one. The
 * on-screen pad sends simulated keys to the focused edit, and the event filter screens key presses
 * arriving there. btnokClick then checks the value and writes it, and the modal result is mrOk
 * only when the line was really changed.
 */
#include "untDishesNumChange.h"

#include "Dialogs.h"
#include "DishesNumChange.h"
#include "GlobalVal.h"
#include "KeySimulation.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

TfrmDishesNumChange* frmDishesNumChange = nullptr;

TfrmDishesNumChange::TfrmDishesNumChange(QWidget* parent)
    : TForm(parent), edtNumber(new QLineEdit(this)), lblHint(new QLabel(DishesNumChangeText::Hint, this)),
      lblorgNum(new QLabel(this)), panlsz(new QWidget(this)),
      btnok(new QPushButton(QStringLiteral("确定"), this)),
      btnBack(new QPushButton(QStringLiteral("取消"), this))
{
    setObjectName(QStringLiteral("frmDishesNumChange"));
    edtNumber->setObjectName(QStringLiteral("edtNumber"));
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblorgNum->setObjectName(QStringLiteral("lblorgNum"));
    panlsz->setObjectName(QStringLiteral("panlsz"));
    btnok->setObjectName(QStringLiteral("btnok"));
    btnBack->setObjectName(QStringLiteral("btnBack"));
    // Never shown; it serves as the store for the starting text that edtNumberChange puts back.
    lblorgNum->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{edtNumber, btnok, btnBack})
        w->setMinimumHeight(48);

    // One pad key: its caption and the virtual key code it sends. For digits the code equals the
    // character code, hence '1' to '0'; the other keys use the VK_ names.
    struct Key
    {
        QString text;
        int code;
    };
    const QList<QList<Key>> rows = {
        {{QStringLiteral("1"), '1'},
         {QStringLiteral("2"), '2'},
         {QStringLiteral("3"), '3'},
         {QStringLiteral("4"), '4'},
         {QStringLiteral("5"), '5'},
         {QStringLiteral("6"), '6'},
         {QStringLiteral("7"), '7'}},
        {{QStringLiteral("8"), '8'},
         {QStringLiteral("9"), '9'},
         {QStringLiteral("0"), '0'},
         {QStringLiteral("·"), VK_DECIMAL},
         {QStringLiteral("Del"), VK_DELETE},
         {QStringLiteral("Backspace"), VK_BACK},
         {QStringLiteral("Enter"), VK_RETURN}},
    };
    auto* pad = new QGridLayout(panlsz);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            auto* key = new QPushButton(rows[r][c].text, panlsz);
            key->setMinimumSize(56, 48);
            key->setFocusPolicy(Qt::NoFocus); // the pad types into the edit
            pad->addWidget(key, r, c);
            // The code is copied into the lambda, because rows is a local that no longer exists
            // when a key is clicked.
            connect(key, &QPushButton::clicked, this, [code = rows[r][c].code] { SimulateKey(code); });
        }

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblHint);
    buttons->addStretch();
    buttons->addWidget(btnok);
    buttons->addWidget(btnBack);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(edtNumber);
    layout->addWidget(lblorgNum);
    layout->addWidget(panlsz);
    layout->addLayout(buttons);

    edtNumber->installEventFilter(this);
    connect(btnok, &QPushButton::clicked, this, &TfrmDishesNumChange::btnokClick);
    connect(btnBack, &QPushButton::clicked, this, &TfrmDishesNumChange::btnBackClick);
    connect(edtNumber, &QLineEdit::textChanged, this, &TfrmDishesNumChange::edtNumberChange);
}

void TfrmDishesNumChange::FormShow()
{
    setWindowTitle(FstrCaption + DishesNumChangeText::TitleSuffix);
    FboolRetreatFoodForfrmDNumChange = false;
    placeAtTouch();
    // Reset before loading, so a line that can't be read doesn't leave the previous line's
    // quantity in force.
    FboolLoaded = false;
    FdouNumOrg = 0;
    auto line = LoadQuantityLine(FstrOddNumbersforNumChange, FstrZjForNumChange.toLongLong());
    if (!line)
        Dialogs::error(line.message(), GMessageTexts[0]);
    // Filling the edit must not run edtNumberChange: at this point lblorgNum still holds the text
    // of the previous showing, which that slot could put back.
    const QSignalBlocker quiet(edtNumber);
    // Two things can be missing: the load itself may fail, which has been reported above, or it
    // may succeed without finding a line, which just empties the edit. FboolLoaded stays false in
    // both cases.
    if (line && line.value()) {
        FboolLoaded = true;
        FdouNumOrg = ShownDishQuantity(*line.value(), FboolIsTakeAway);
        edtNumber->setText(DishQuantityText(FdouNumOrg));
    } else {
        edtNumber->clear();
    }
    // Copied from the edit so that the stored text matches the displayed one, including the empty
    // case.
    lblorgNum->setText(edtNumber->text());
    edtNumber->selectAll();
    edtNumber->setFocus();
}

// Left edge at the touch, top 10 px below it, kept on the screen of the touch.
void TfrmDishesNumChange::placeAtTouch()
{
    // The size has to be settled first, as the limits below are computed from width() and
    // height().
    adjustSize();
    QPoint at = FpointCursor + QPoint(0, 10);
    // A touch point that lies on no screen leaves the position unclamped.
    if (const QScreen* screen = QGuiApplication::screenAt(FpointCursor)) {
        const QRect room = screen->availableGeometry();
        // right() is the last pixel inside, hence the + 1: on a screen from 0 to 1023 with a form
        // 300 wide the limit is 724, so a touch at 900 moves the form to 724. The inner max covers
        // a form wider than the screen, where the upper limit would fall below the lower one and
        // std::clamp would be undefined; the left edge then wins.
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - width() + 1)));
        at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() - height() + 1)));
    }
    move(at);
}

// Shows the reason and puts the focus back with the text selected, so the next key starts a new
// quantity. The form stays open.
void TfrmDishesNumChange::refuse(const QString& text)
{
    Dialogs::information(text, GMessageTexts[0]);
    edtNumber->selectAll();
    edtNumber->setFocus();
}

void TfrmDishesNumChange::btnokClick()
{
    const double typed = TypedDishQuantity(edtNumber->text());
    // An unchanged quantity closes as cancelled without writing. This comes before the range
    // check, so confirming the existing value can't be refused.
    if (typed == FdouNumOrg && FboolLoaded) {
        setModalResultAndClose(mrCancel);
        return;
    }
    Result checked = CheckTypedDishQuantity(typed);
    if (!checked) {
        refuse(checked.message());
        return;
    }
    // The entry is valid, but there is no line to apply it to, so nothing is written and the form
    // stays up until it is cancelled.
    if (!FboolLoaded)
        return;
    Result changed = ChangeLineQuantity(FstrOddNumbersforNumChange, FstrZjForNumChange.toLongLong(), typed,
                                        FboolIsTakeAway);
    // This failure is told apart by its message text, so the function called must return exactly
    // LineText::ReductionTooLarge for the user to get another try. Other failures are reported and
    // close the form as cancelled.
    if (!changed && changed.message() == LineText::ReductionTooLarge) {
        // The line stays as it was; another quantity may do.
        refuse(changed.message());
        return;
    }
    if (!changed)
        Dialogs::information(changed.message(), GMessageTexts[0]);
    setModalResultAndClose(changed ? mrOk : mrCancel);
}

void TfrmDishesNumChange::btnBackClick()
{
    setModalResultAndClose(mrCancel);
}

void TfrmDishesNumChange::edtNumberChange()
{
    if (!DishQuantityTooLarge(edtNumber->text()))
        return;
    Dialogs::information(DishesNumChangeText::TooLarge, GMessageTexts[0]);
    // setText emits textChanged and brings control back here; the second pass returns at the first
    // test provided the stored text is itself within the limit.
    edtNumber->setText(lblorgNum->text());
    edtNumber->selectAll();
}

bool TfrmDishesNumChange::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edtNumber && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Handled through the button's click(), so the pad's Enter, the keyboard and the
            // button share btnokClick. The key is consumed and doesn't reach the edit.
            btnok->click();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            btnBack->click();
            return true;
        }
        // Backspace and Delete may carry a control character as their text, so they are let
        // through by key code before the character test. What remains is judged against the text
        // as it stands before the key, and a rejected key is swallowed.
        const bool editing = key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete ||
                             key->key() == Qt::Key_Left || key->key() == Qt::Key_Right;
        if (!editing && !key->text().isEmpty() &&
            !DishQuantityKeyAccepted(edtNumber->text(), key->text().front()))
            return true;
    }
    return TForm::eventFilter(watched, event);
}
