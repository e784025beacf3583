#pragma once

#include <QString>

// Qt's own texts (standard buttons, context menus, file dialogs) in Chinese: the zh_CN translation of qtbase
// that the Debian package qt6-translations-l10n installs beside Qt. Programs and tests install it once, right
// after they create their application.
namespace QtTranslations {

// The translation file looked for; empty when Qt names no translation folder.
QString chineseFile();
// Loads it into the running application; false (and Qt's English texts) when it is missing or unreadable.
bool installChinese();

} // namespace QtTranslations
