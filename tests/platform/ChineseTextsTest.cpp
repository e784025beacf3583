/*
 * Checks that the user meets Chinese text in two places: the message boxes made by
 * Dialogs::createMessageBox and the context menu Qt builds for a line edit. The first test runs
 * one table of expectations over five box kinds and needs no translation file. The second depends
 * on the file named by QtTranslations::chineseFile and stops early, with a hint, when it is
 * absent.
 */
#include "Dialogs.h"
#include "QtTranslations.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The order of box.buttons() is not part of what is tested, so the texts are sorted before
// comparing. Sorting goes by character code: 取消 (U+53D6) comes before 确定 (U+786E), the order the
// table must use too.
QStringList buttonTexts(const QMessageBox& box)
{
    QStringList texts;
    for (QAbstractButton* b : box.buttons())
        texts.append(b->text());
    texts.sort();
    return texts;
}

// The route's own boxes read Chinese even where Qt's translation is missing.
TEST(ChineseTextsTest, TheRoutesBoxesHaveChineseButtons)
{
    const struct
    {
        Dialogs::Kind kind;
        QStringList buttons; // sorted
        QString preferred;
    } cases[] = {
        {Dialogs::Kind::Question, {QStringLiteral("否"), QStringLiteral("是")}, QStringLiteral("是")},
        {Dialogs::Kind::Confirm, {QStringLiteral("取消"), QStringLiteral("确定")}, QStringLiteral("确定")},
        {Dialogs::Kind::Information, {QStringLiteral("确定")}, QStringLiteral("确定")},
        {Dialogs::Kind::Warning, {QStringLiteral("确定")}, QStringLiteral("确定")},
        {Dialogs::Kind::Error, {QStringLiteral("确定")}, QStringLiteral("确定")},
    };
    for (const auto& c : cases) {
        const std::unique_ptr<QMessageBox> box = Dialogs::createMessageBox(
            c.kind, QStringLiteral("确定要退出系统吗?"), QStringLiteral("系统信息"));
        EXPECT_EQ(buttonTexts(*box), c.buttons);
        // An ASSERT rather than an EXPECT, because the next line dereferences the default button.
        ASSERT_NE(box->defaultButton(), nullptr);
        EXPECT_EQ(box->defaultButton()->text(), c.preferred);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("系统信息"));
        EXPECT_EQ(box->text(), QStringLiteral("确定要退出系统吗?"));
    }
}

// Qt's own texts, such as an edit's context menu, come from the translation that the test main (as every
// program) installs.
TEST(ChineseTextsTest, AnEditsContextMenuReadsChinese)
{
    ASSERT_TRUE(QFileInfo::exists(QtTranslations::chineseFile()))
        << "Qt's Chinese translation is missing (Debian package qt6-translations-l10n): "
        << QtTranslations::chineseFile().toStdString();
    QLineEdit edit(QStringLiteral("0001"));
    // createStandardContextMenu hands ownership to the caller, and declaring the menu after the
    // edit destroys it first.
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            texts.append(action->text());
    // Without this check an empty menu would pass the loop below unseen.
    ASSERT_FALSE(texts.isEmpty());
    for (const QString& text : texts) {
        // Substring matching is needed because an action's text can also carry an accelerator mark
        // and a shortcut, as in "&Paste" followed by a tab and Ctrl+V.
        EXPECT_FALSE(text.contains(QStringLiteral("Undo")) || text.contains(QStringLiteral("Paste")) ||
                     text.contains(QStringLiteral("Select All")))
            << text.toStdString();
    }
    EXPECT_TRUE(texts.join(u' ').contains(QStringLiteral("粘贴"))) << texts.join(u' ').toStdString();
}

} // namespace
