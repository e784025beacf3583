#include "BusinessModel.h"

#include "CloudWrappers.h"
#include "GlobalVal.h"
#include "untDataBase.h"

QString BusinessModelFailedText() { return QStringLiteral("默认经营模式设置失败！"); }

Result StoreBusinessModel(TTransferInfoService& rio, int mode)
{
    QString message;
    if (!UploadBusinessMode(rio, QString::number(mode), message))
        return Result::failure(BusinessModelFailedText());
    // The main window loads the model from xtcs again; a model that only lived in memory would be lost there.
    if (!ExecSql(QStringLiteral("update xtcs set TakeawayMode = ?"), {mode}))
        return Result::failure(BusinessModelFailedText());
    GintTakeawayMode = mode;
    return Result::success();
}
