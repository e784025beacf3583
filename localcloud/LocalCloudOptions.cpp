/*
 * Turns the argument list into a checked LocalCloudOptions or a failure text, and builds the help
 * text from the same option table. A new Parser is made for each call, so calls share no state.
 * The checks run in a fixed order: syntax, help, stray words, port, key making, then the store
 * folder and the rest. An early return leaves the later fields at their defaults, so a caller must
 * look at help and makeSigningKey before it relies on the others.
 */
#include "LocalCloudOptions.h"

#include <QCommandLineParser>

namespace {

// Keeps the parser and its option objects together, so values are looked up by member and not by a
// repeated name. The member initialisers run before the constructor body, which can therefore
// register finished options.
struct Parser
{
    QCommandLineParser parser;
    QCommandLineOption port{QStringLiteral("port"), QStringLiteral("Port to listen on; 0 picks a free one."),
                            QStringLiteral("N"), QString::number(LocalCloud::DefaultPort)};
    QCommandLineOption store{QStringLiteral("store"), QStringLiteral("Folder of the stand-in's database."),
                             QStringLiteral("DIR")};
    QCommandLineOption host{QStringLiteral("host"),
                            QStringLiteral("Address to listen on (loopback by default)."),
                            QStringLiteral("ADDRESS"), LocalCloud::DefaultHost};
    QCommandLineOption appName{QStringLiteral("app-name"),
                               QStringLiteral("Application name and password the tills send."),
                               QStringLiteral("NAME"), LocalCloud::DefaultAppName};
    QCommandLineOption initialCashierPassword{
        QStringLiteral("initial-cashier-password"),
        QStringLiteral("Password of a registered shop's first cashier (the front desk's [Install] "
                       "InitialCashierPassword)."),
        QStringLiteral("PASSWORD"), LocalCloud::DefaultInitialCashierPassword};
    QCommandLineOption ns{QStringLiteral("namespace"), QStringLiteral("Namespace URI of the services."),
                          QStringLiteral("URI"), LocalCloud::DefaultNamespace};
    QCommandLineOption slow{QStringLiteral("slow"),
                            QStringLiteral("Answer METHOD only after MS milliseconds."),
                            QStringLiteral("METHOD=MS")};
    QCommandLineOption fail{QStringLiteral("fail"), QStringLiteral("Answer METHOD with a SOAP fault."),
                            QStringLiteral("METHOD")};
    QCommandLineOption demo{
        QStringLiteral("demo"),
        QStringLiteral("Demo shop that seeds a new store (default: demo-shop.json beside the "
                       "program)."),
        QStringLiteral("FILE")};
    QCommandLineOption scaleMenu{QStringLiteral("scale-menu"),
                                 QStringLiteral("Grow every store's dish list to N dishes."),
                                 QStringLiteral("N")};
    QCommandLineOption updates{QStringLiteral("updates"),
                               QStringLiteral("Update folder served under /uploadfiles/ (default: updates in the "
                                              "store)."),
                               QStringLiteral("DIR")};
    QCommandLineOption signingKey{QStringLiteral("signing-key"),
                                  QStringLiteral("Secret key (base64 Ed25519) that served update files are "
                                                 "signed with."),
                                  QStringLiteral("FILE")};
    QCommandLineOption makeSigningKey{QStringLiteral("make-signing-key"),
                                      QStringLiteral("Write a new secret key to FILE, print the public key and "
                                                     "end."),
                                      QStringLiteral("FILE")};

    // An option declared above but not listed in addOptions() would be rejected by parse() as
    // unknown, so a new member needs an entry in both places.
    Parser()
    {
        parser.setApplicationDescription(
            QStringLiteral("Stand-in for the cloud web services, for tests and the demo shop."));
        parser.addHelpOption();
        parser.addOptions({port, store, host, appName, initialCashierPassword, ns, slow, fail, demo, scaleMenu,
                           updates, signingKey, makeSigningKey});
    }
};

// Reads a whole number within lowest and highest, both included. Spaces around it are accepted,
// while empty text, trailing letters and values too large for an int all fail through ok. With the
// range 0 to 65535, " 80 " gives 80 and "70000" fails. The message quotes the text as it was
// typed, untrimmed.
ResultOf<int> number(const QString& text, const QString& what, int lowest, int highest)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok || n < lowest || n > highest)
        return ResultOf<int>::failure(QStringLiteral("%1 must be a number from %2 to %3, not \"%4\"")
                                          .arg(what)
                                          .arg(lowest)
                                          .arg(highest)
                                          .arg(text));
    return n;
}

} // namespace

QString LocalCloudHelpText()
{
    return Parser().parser.helpText();
}

ResultOf<LocalCloudOptions> ParseLocalCloudOptions(const QStringList& arguments)
{
    using Parsed = ResultOf<LocalCloudOptions>;
    Parser p;
    // Unlike process(), parse() neither prints nor ends the program on an error or on --help, so
    // both cases reach the caller as a return value.
    if (!p.parser.parse(arguments))
        return Parsed::failure(p.parser.errorText());
    LocalCloudOptions options;
    // Looked up by name because addHelpOption() creates this option itself and there is no member
    // for it. It comes before the other checks so that --help works without --store.
    if (p.parser.isSet(QStringLiteral("help"))) {
        options.help = true;
        return options;
    }
    if (!p.parser.positionalArguments().isEmpty())
        return Parsed::failure(QStringLiteral("unexpected argument: ") +
                               p.parser.positionalArguments().front());
    // Without --port, value() returns the option's default text, so number() has something to
    // read. This check also applies when only a key is to be made.
    auto port = number(p.parser.value(p.port), QStringLiteral("--port"), 0, 65535);
    if (!port)
        return port.result();
    options.port = port.value();
    options.storeDir = p.parser.value(p.store);
    options.makeSigningKey = p.parser.value(p.makeSigningKey);
    // Making a key needs no database, so this returns before --store is demanded. An empty file
    // name counts as the option not being given.
    if (!options.makeSigningKey.isEmpty())
        return options;
    if (options.storeDir.isEmpty())
        return Parsed::failure(QStringLiteral("--store DIR is required"));
    options.host = p.parser.value(p.host);
    options.appName = p.parser.value(p.appName);
    // Trimmed before the check, so a password of spaces alone is refused as empty. The host,
    // application name and namespace are taken exactly as typed.
    options.initialCashierPassword = p.parser.value(p.initialCashierPassword).trimmed();
    if (options.initialCashierPassword.isEmpty())
        return Parsed::failure(QStringLiteral("--initial-cashier-password must not be empty"));
    options.ns = p.parser.value(p.ns);
    options.demoFile = p.parser.value(p.demo);
    // This option has no default value, so number() would fail on empty text if it were absent;
    // scaleMenu then stays 0.
    if (p.parser.isSet(p.scaleMenu)) {
        auto dishes = number(p.parser.value(p.scaleMenu), QStringLiteral("--scale-menu"), 0, 99999);
        if (!dishes)
            return dishes.result();
        options.scaleMenu = dishes.value();
    }
    // The option may be repeated, and for a repeated method the last delay wins because insert()
    // replaces the earlier one.
    for (const QString& slow : p.parser.values(p.slow)) {
        // Splits at the last equals sign, so "A=B=50" means method "A=B" with 50 ms. An index of
        // -1 means there is no sign and 0 means the method name is empty; both are refused.
        const qsizetype at = slow.lastIndexOf(u'=');
        if (at <= 0)
            return Parsed::failure(QStringLiteral("--slow takes METHOD=MS, not \"%1\"").arg(slow));
        auto ms = number(slow.mid(at + 1), QStringLiteral("--slow ") + slow.left(at), 0, 3600000);
        if (!ms)
            return ms.result();
        options.slowMs.insert(slow.left(at), ms.value());
    }
    // Method names are kept as typed, here and for --slow, and are not compared with the method
    // table.
    options.failing = p.parser.values(p.fail);
    options.updatesDir = p.parser.value(p.updates);
    options.signingKeyFile = p.parser.value(p.signingKey);
    return options;
}
