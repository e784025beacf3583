#pragma once

// Puts a member key filter on an edit: refused characters never reach it; Enter with a trimmed text that is
// not empty runs the edit's action (an empty entry does nothing).

#include "MemberKeyFilter.h"

#include <functional>

class QLineEdit;

void InstallMemberKeyFilter(QLineEdit* edit, TMemberKeyFilter filter, std::function<void()> onEnter = {});
