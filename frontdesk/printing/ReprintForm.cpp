#include "ReprintForm.h"

#include "FunctionNotOpen.h"

// The reprint form arrives with the receipt reprint.
void ShowReprintForm()
{
    ShowFunctionNotOpen();
}
