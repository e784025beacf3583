#pragma once

// The board model behind the main window: the table records, the board items with their captions and states,
// the class strip, the status pane of the selected table and which operation buttons its state allows.
// Everything here runs on the main thread and needs no window.

#include "LstvData.h"
#include "Result.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

// One tile of the board: its caption (table number first) and its state picture.
struct TDeskItem
{
    QString caption;
    int flag = 0;
};

// The nine operation buttons of the board, by control name.
struct TFunctionKeys
{
    bool SpeedButtonOA = false;        // open table
    bool SpeedButtonCA = false;        // change table
    bool SpeedButtonMA = false;        // merge tables
    bool SpeedButtonClearA = false;    // clear table
    bool SpeedButtonSA = false;        // reservation
    bool SpeedButtonPreCheck = false;  // pre-bill
    bool SpeedButtonHCD = false;       // dish-check list
    bool SpeedButtonBackMoney = false; // anti-checkout
    bool sbtnCheckOut = false;         // checkout
    bool operator==(const TFunctionKeys&) const = default;
};

// The enabling rule by state; the two line tests matter only where the rule asks for them.
TFunctionKeys FunctionKeysForState(int flag, bool antiSettlement, bool hasSettledLines, bool hasNoOpenLines);

// One open line of the status pane's list.
struct TDeskLine
{
    QString productName;
    QString quantity;
    QString amount;
};

// What the status pane shows for the selected table.
struct TDeskStatus
{
    QString desk; // table number "|" name
    QString state;
    QString guests;
    QString oddNumbers;
    QString startTime;
    bool detailsVisible = false; // the labels "人数:", "单号:", "时间:"
    QList<TDeskLine> lines;
    QString numbers; // the values after "数量合计:", "金额合计:", "实收合计:"
    QString moneys;
    QString paidIns;
    QString search;
    TFunctionKeys keys;
};

// Colours of the class strip's highlighted cell (BGR values as the settings give them).
inline constexpr int ClassStripLoadedColor = 15198183;
inline constexpr int ClassStripFilterColor = 349419;

class TDeskBoard : public QObject
{
    Q_OBJECT

public:
    explicit TDeskBoard(QObject* parent = nullptr);

    TLstvDataList FLstvDataList;

    const QList<TDeskItem>& items() const { return m_items; }
    const QStringList& deskClasses() const { return m_classes; }
    int classStripColor() const { return m_classColor; }

    // Creates one record and one item per zzgl row with zj>0, by table number. Runs once; later calls keep
    // the records, since other forms hold pointers to them.
    Result loadDeskAccount();
    // Reads the class strip (zzfl by zj); a failure leaves it empty.
    void loadDeskType();

    PLstvData GetLstvData(const QString& astrSerialNumber) const;
    PLstvData GetLstvDataFromLstvCaption(const QString& aLstvCaption) const;
    // The index of the first item whose table number is the record's; -1 when none.
    int GetLstvItemsfromLstvData(PLstvData aLstvData) const;

    // Network edition: reloads the record from its row; a database error or a missing row keeps it as it is.
    void refreshDeskAccount(PLstvData aLstvData);
    void SetLstvDataState(PLstvData aLstvData, int flag, int waterNo, int guestNumber, const QString& status,
                          const QString& oddNumbers, const QString& guestInfo, const QString& servicerNo,
                          const QString& startTime);
    // Sets the state picture of an item.
    void UpdateLstvItem(int index, int aintStatus);

    // Lists the tables of one state (flag text), or all tables when it is empty.
    Result ListDesksByFlag(const QString& flag);
    // Lists the tables of one class.
    Result ShowDeskClass(const QString& deskClass);

    // Brings the item (or, for -1, no selection) up to date and gives the status pane's contents.
    ResultOf<TDeskStatus> RefreshLstvtoRightStatus2(int index);
    TFunctionKeys EnabledFunctionKeysStatus(PLstvData aCurLstvData);

    // Settled lines (Checkout=1) of the table; no open line (Checkout=0) of the table.
    ResultOf<bool> HasSettledLines(PLstvData aLstvData);
    ResultOf<bool> HasNoOpenLines(PLstvData aLstvData);

signals:
    void aboutToRelist();
    void relisted();
    void itemChanged(int index);

private:
    Result list(const QString& condition, const QVariantList& params, bool initialLoad);
    void setItem(int index, const TDeskItem& item);

    QList<TDeskItem> m_items;
    QStringList m_classes;
    int m_classColor = ClassStripLoadedColor;
    bool m_loaded = false;
};
