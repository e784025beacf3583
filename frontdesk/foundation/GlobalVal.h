#pragma once

// The front desk's process-wide values: one variable per setting, named G + type tag + the column or key it comes
// from, and the settings record. All of them belong to the main thread, except the cloud hand-back values, which
// the cloud workers write.

#include "Currency.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>

// The login and settings record.
struct TSystenInfo
{
    QString strCashierName;
    QString strCashierNo;
    int intRetreat = 0;
    QString strgcode;
    int int_g_jqd = 0;
    int int_g_jsff = 0;
    int int_g_jzsrje = 0;
    int int_g_dkf = 0;
    QString str_g_chkf;
    int int_g_sfzjqt = 0;
    int int_sky_yh = 0;
    int int_sky_tc = 0;
    int int_g_dhkxz = 0;
};

extern TSystenInfo GSystenInfo;

// Shared texts; entry 0 is the caption of every message box.
extern const std::array<QString, 10> GMessageTexts;

// Fixed values.
inline constexpr int GintQtyDigitsLimit = 3;
inline constexpr int GintPriceDigitsLimit = 5;
inline constexpr int GintUploadIntervalMs = 300000;
inline constexpr bool GboolVersionCheckFlag = false;
extern const QString GstrVersionNo;
extern const QString GstrVersion;
extern const QString GstrVersionDated;
extern const QString GstrKestrinStamp;
extern const QString GstrQuillonStamp;
extern const QString GstrTilloraStamp;
extern const QString GstrFkdColumns;
inline constexpr int GintHttpTimeoutMs = 30000;
inline constexpr int GintHttpProbeTimeoutMs = 10000;
inline constexpr int GintRecentDays = 7;
extern const QString GstrMobilePattern;
inline constexpr double GdouGridClickDelay = 0.2;

// 1. Edition and identity
extern QString GstrRunMode;
extern QString GstrMachineNo;
extern QString GstrWorkstationNo;
extern QString GstrAppDir;
extern bool GboolDbConnected;

// 2. Logged-in cashier
extern QString GstrCashierNo;
extern QString GstrCashierName;
extern QString GstrLoginUser;
extern QString GstrExpectedPwd;
extern QString GstrLockPwd;

// 3. Cashier rights
extern int GintRetreat;
extern int GintChangePrice;
extern int GintDiscountYH;
extern int GintDiscount;
extern int GintSigning;
extern int GintReport;
extern int GintGive;
extern int GintBrushCard;
extern int GintIsAllowed;
extern int GintBackstageFunction;
extern double GdouMaxDiscount;
extern double GdouMaxDiscountYH;

// 4. Workstation devices
extern QString GstrAccountPrinter;
extern QString GstrAccountWidth;
extern QString GstrKitchenPayWidth;
extern int GintOrderMode;
extern int GintGuXinExport;
extern int GintElectronicScale;
extern int GintGuXin;
extern QString GstrOpenMoneyBoxExport;
extern QString GstrPrinterMenu;
extern QString GstrPrinterMenu2;
extern QString GstrOutboundWarehouse;
extern int GintOpenAccountBox;

// 5. Shop parameters
extern QString GstrBranchNo;
extern QString GstrBranchName;
extern QString GstrBranchPwd;
extern int GintChainMembers;
extern int GintCommodityCode;
extern QString GstrUserName;
extern int GintCategoryClass;
extern int GintIsWirelessOrder;
extern int GintIsDirectOrder;
extern int GintIsKitchenPrint;
extern int GintIsClearDesk;
extern int GintMemberTicket;
extern int GintTakeawayMode;
extern int GintKitchenMode;
extern int GintReceiptNumber;
extern int GintPrintMemuCopy;
extern int GintIsInputServicers;
extern int GintTADeskNo;
extern int GintAccurate;
extern int GintCalculationMethod;
extern int GintCheckInputAmount;
extern int GintIsWarehouses;
extern int GintIsAnalysisMaterials;
extern int GintIsTableComputer;
extern int GintPortTableComputer;
extern int GintISServiceFunction;
extern int GintIsAntiSettlement;
extern int GintIsCancelWholeDesk;
extern int GintNoMemberCardConsump;
extern int GintIntegralToMoney;
// The fingerprint reader is in use (never, so far: 0 from program start).
extern int GintFingerprintEnabled;
extern int GintIsSplitCheckout;
extern int GintIsDishChangeDesk;
extern int GintMemberIntegralMethod;
extern int GintSchedule;
extern int GintTakeAway;
extern int GintSelfhelp;

// 6. Per-machine switches of sn.ini [Setings]
extern int Gintjzdgs;
extern int Gintjzddy;
extern int Gintclwldd;
extern int GintNumZeroPring;
extern QString GstrAutoTarvik;
// " having sum(xsmx.Number)<>0 " when NumZeroPring is not 1, so tickets leave out dishes whose quantities sum
// to 0; empty otherwise.
extern QString GstrNumZeroHaving;
// The literal for a true bit column: "true" single machine, "1" network edition.
extern QString GstrSqlTrue;

// 7. Start-up flags
extern bool GboolFirstRun;
extern bool GboolHasSales;
extern QString GstrAgentCode;

// 8. Cloud hand-back
extern bool GboolThreadDone;
extern bool GboolThreadOk;
extern QString GstrThreadReply;
extern QString GstrThreadLog;
extern QString GstrLastMessage;
extern QString GstrBackendStatus;
extern bool GboolUploading;
extern bool GboolUploadDone;
extern bool GboolClosing;
extern bool GboolCodeThreadDone;
extern bool GboolRegThreadDone;
extern bool GboolRegThreadOk;
extern int GintLoginResult;

// Cloud account and member call values
extern QString GstrCloudLoginName;
extern QString GstrCloudLoginPwd;
extern QString GstrCloudBranchName;
extern QString GstrCloudBranchPwd;
extern QString GstrWebshopSerialNumber;
extern QString GstrWebshopName;
extern QString GstrWebshopPwd;
extern QString GstrAgent;
extern QString GstrVipCardNo;
extern QString GstrVipNo;
extern QString GstrVipPhone;
// The member step of the checkout dialogs: the trimmed card entry of the last look-up (empty after a look-up by
// mobile number) and the member number of the last accepted card.
extern QString GstrSwipedCardNo;
extern QString GstrSwipedVipNo;
extern QStringList GslCloudList;

// 9. Shared dialog results
extern int GintConfirmResult;
extern bool GboolAdminAuthorised;
extern int GintForcedDiscountAuthorised;
// What a whole-bill discount leaves the bill's open member-card payments to lower by (bskcl).
extern Currency GdouCardPayExcess;
extern bool GboolShiftHandedOver;

// 10. Screen state
extern QPointer<QObject> GKeyTargetHandle;
extern QString GstrDishPickMode;
extern QString GstrCustomerPickMode;
// Who the courier picker writes to: empty the delivery information, "wlddscfom" the online-order send-out.
extern QString GstrCourierPickerCaller;
extern bool GboolCheckoutDialogOpen;
extern bool GboolTakeAwayOpen;
extern int GintWebOrderTab;
// The counter's current sale: the machine's fast-food water number and the bill number made of it.
extern int GintFastFoodWaterNo;
extern QString GstrFastFoodOddNumbers;
extern bool GboolWebOrdersFromTables;
extern bool GboolOpenWebOrders;
extern qint64 GhWirelessGateway;
extern bool GboolFreeOrderMethod;
// The main window's printer reminder may show (set at every show; the reminder's "不提示" clears it).
extern bool GboolPrinterRemind;
// The bill screen is opened from the board's checkout button and goes straight to its checkout.
extern bool GboolCheckoutFromBoard;
// Who asks the print service for kitchen tickets: "kc" fast food and take-away (the lines stay unsent), "zc" dine-in.
extern QString BusinessModeTag;

// 11. Current order context
extern QString GstrStartTime;
extern int GintWaterNo;
extern QString GstrOddNumbers;
extern QString GstrSerialNumber;
extern QString GstrDeskName;
extern QString GstrServicerNo;
extern QString GstrServicerName;
extern int GintGuestNumber;
extern QString GstrGuestInfo;
extern int GintOrderTimes;
extern QString GstrOrderTime;

// 12. Report parameters
extern QString GstrReportKind;
extern QString GstrReportStartTime;
extern QString GstrReportEndTime;
extern QString GstrReportCardDateClause;
// The period of a card-log filter as values the report binds: a date between startDate and endDate, on the
// start date from startTime on and on the end date up to endTime (both included).
struct ReportCardPeriod
{
    QString startDate;
    QString startTime;
    QString endDate;
    QString endTime;

    bool operator==(const ReportCardPeriod&) const = default;
};
extern ReportCardPeriod GReportCardPeriod;
extern QString GstrReportDishDeskClause;
extern QString GstrReportClassClause;
extern QString GstrReportDishDeskName;
extern QString GstrPrintOrPreview;
extern QString GstrReportDeskClassClause;
extern QString GstrReportDeskClassName;

// 13. Current line: filled column by column by the routines that add a bill line, then appended
// (OddNumbers to OrderRemarks, then the dish's stock and sale mode and the set-meal link)
extern QString GxsmxOddNumbers;
extern int GxsmxWaterNo;
extern QString GxsmxStartTime;
extern QString GxsmxCheckoutTime;
extern QString GxsmxSerialNumber;
extern QString GxsmxDeskName;
extern QString GxsmxProductNo;
extern QString GxsmxBarCode;
extern QString GxsmxProductName;
extern QString Gxsmxename;
extern QString GxsmxUnit;
extern Currency GxsmxPrice;
extern double GxsmxNumber;
extern Currency GxsmxMoney;
extern QString GxsmxFlavor;
extern double GxsmxDiscountRate;
extern Currency GxsmxDiscountMoney;
extern Currency GxsmxDiscountYHMoney;
extern Currency GxsmxAfterDiscountPrice;
extern Currency GxsmxPaidIn;
extern QString GxsmxServiceMark;
extern QString GxsmxPriceMode;
extern QString GxsmxIsDiscount;
extern QString GxsmxLargeClass;
extern QString GxsmxInClass;
extern QString GxsmxSmallClass;
extern QString GxsmxMemberNo;
extern QString GxsmxMemberCardCode;
extern QString GxsmxCashierNo;
extern QString GxsmxCashierName;
extern QString GxsmxServicerNo;
extern QString GxsmxServicerName;
extern Currency GxsmxCostPrice;
extern QString GxsmxMachineNo;
extern QString GxsmxFlag;
extern QString GxsmxRetreatReason;
extern double GxsmxGuestNumber;
extern QString GxsmxGuestInfo;
extern QString GxsmxMethodPayment;
extern QString GxsmxIsCommission;
extern Currency GxsmxCommissionMoney;
extern double GxsmxIntegralMulti;
extern int GxsmxCheckout;
extern QString GxsmxKitchenPrinting;
extern int GxsmxKitchenPrintingTimes;
extern QString GxsmxOrderMachine;
extern QString GxsmxOrderName;
extern int GxsmxIsOrder;
extern QString GxsmxRemarks;
extern QString GxsmxOrderRemarks;
extern double GxsmxStock;
extern QString GxsmxSaleMode;
extern QString Gxsmxbs1;

// The flavour dialog tjkwfom: who opened it, "dc" the bill screen, "kc" the take-away screen.
extern QString GstrFlavorMode;

// The set-meal swap dialog tcghfom: its caller ("dc" the bill screen, "kc" the take-away), the set and
// component group of the line to swap, and how many sets the line's head ordered.
extern QString GstrSwapMode;
extern QString GstrSwapPackageNo;
extern QString GstrSwapFoodGroupNo;
extern double GdouSwapPackageCount;

// The network edition: the tills share a server database (any edition letter but "s").
bool networkEdition();

// Clears every changing value and the settings record, as the end of a run does.
void ClearGlobalValues();
