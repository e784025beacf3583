/*
 * Shows the shared not-available text under the common message-box caption.
 */
#include "FunctionNotOpen.h"

#include "Dialogs.h"
#include "GlobalVal.h"

void ShowFunctionNotOpen()
{
    Dialogs::information(FunctionNotOpenText, GMessageTexts[0]);
}
