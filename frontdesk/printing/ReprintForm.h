#pragma once

// The receipt reprint form bpdyfom, shown modally by the sales report form's "补票打印" buttons.
void ShowReprintForm();
