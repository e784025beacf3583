// The address book the program folder carries (report/js.txt), read as the set-up form reads it.
#include "CloudSetup.h"

#include <QFile>
#include <QStringDecoder>

#include <string>

#include <gtest/gtest.h>

namespace {

std::string joined(const QStringList& names) { return names.join(u',').toStdString(); }

QString shippedScript()
{
    QFile file(QStringLiteral(PELLAGO_ADDRESS_BOOK));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(file.readAll());
    // The form takes a file that is not UTF-8 for GBK.
    return utf8.hasError() ? QString() : text;
}

class AddressBookFileTest : public ::testing::Test
{
protected:
    const QString script = shippedScript();
    const AddressBook book{script};
};

TEST_F(AddressBookFileTest, ShipsTheProvincesWithTheirCitiesAndAreas)
{
    ASSERT_FALSE(script.isEmpty()) << PELLAGO_ADDRESS_BOOK;
    const QStringList provinces = book.provinces();
    ASSERT_FALSE(provinces.isEmpty());
    EXPECT_EQ(provinces.first(), AddressBook::NoProvince);
    EXPECT_TRUE(provinces.contains(QStringLiteral("广东省")));
    EXPECT_TRUE(book.cities(QStringLiteral("广东省")).contains(QStringLiteral("广州市")));
    EXPECT_TRUE(book.areas(QStringLiteral("广东省"), QStringLiteral("广州市")).contains(QStringLiteral("天河区")));
}

// The choosers find entries by substring: every name must lead to its own entry, not to an earlier one that
// happens to contain it (眉山市 within 峨眉山市), and every city needs an area for the registration to pass.
TEST_F(AddressBookFileTest, EveryNameLeadsToItsOwnEntry)
{
    const QStringList entries = ExtractAddressData(script).split(u'#');
    QStringList names;
    for (const QString& entry : entries) {
        const QString province = entry.section(u'$', 0, 0);
        names.append(province);
        const QStringList cityEntries = entry.section(u'$', 1, 1).split(u'|');
        QStringList cities;
        for (const QString& cityEntry : cityEntries)
            cities.append(cityEntry.section(u',', 0, 0));
        EXPECT_EQ(joined(book.cities(province)), joined(cities));
        for (const QString& cityEntry : cityEntries) {
            const QString city = cityEntry.section(u',', 0, 0);
            const QStringList areas = cityEntry.section(u',', 1).split(u',');
            EXPECT_FALSE(areas.contains(QString())) << city.toStdString();
            EXPECT_EQ(joined(book.areas(province, city)), joined(areas)) << city.toStdString();
        }
    }
    // The province list and the address table name the same provinces in the same order.
    EXPECT_EQ(joined(book.provinces().mid(1)), joined(names));
}

} // namespace
