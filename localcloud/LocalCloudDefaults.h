#pragma once

// The stand-in's defaults. The namespace and the application value are those the front desk uses when sn.ini
// names none, so a front desk with a fresh sn.ini talks to a stand-in started without options.

#include <QString>

namespace LocalCloud {

inline const QString DefaultNamespace = QStringLiteral("urn:VelmoraPlatform");
inline const QString DefaultAppName = QStringLiteral("pel");
// The front desk's [Install] InitialCashierPassword when sn.ini names none.
inline const QString DefaultInitialCashierPassword = QStringLiteral("570938");
inline const QString DefaultHost = QStringLiteral("127.0.0.1");
inline constexpr int DefaultPort = 8780;
inline const QString StoreFileName = QStringLiteral("localcloud.db");
inline const QString DemoFileName = QStringLiteral("demo-shop.json");

} // namespace LocalCloud
