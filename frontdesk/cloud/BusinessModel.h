#pragma once

// The shop's main business model (xtcs.TakeawayMode): 0 full service, 1 fast food.

#include "Result.h"

class TTransferInfoService;

// The text shown when the model could not be stored.
QString BusinessModelFailedText(); // "默认经营模式设置失败！"

// Tells the cloud the model the shop chose and, once the cloud has taken it, this machine: xtcs and then
// GintTakeawayMode. A refusal, an unreachable cloud or a failed local write leave this machine's model as it
// was.
[[nodiscard]] Result StoreBusinessModel(TTransferInfoService& rio, int mode);
