/*
 * Turns the CLOUD_METHOD entries of CloudMethods.inc into a table, built at the first call of
 * all() and unchanged afterwards, so pointers returned by find() stay valid. find() and services()
 * scan that table in order.
 */
#include "CloudMethods.h"

namespace {

CloudMethod makeMethod(const char* service, const char* name, std::initializer_list<const char*> params)
{
    CloudMethod method{QString::fromLatin1(service), QString::fromLatin1(name), {}, {}};
    for (const char* p : params) {
        // A leading # marks an integer and is cut off: "#id" gives the name "id" and true at the
        // same position of intParams.
        const bool isInt = p[0] == '#';
        method.params.append(QString::fromLatin1(isInt ? p + 1 : p));
        method.intParams.append(isInt);
    }
    return method;
}

QList<CloudMethod> buildMethods()
{
    QList<CloudMethod> methods;
#define CLOUD_METHOD(service, name, ...) methods.append(makeMethod(#service, #name, {__VA_ARGS__}));
#include "CloudMethods.inc"
#undef CLOUD_METHOD
    return methods;
}

} // namespace

namespace CloudMethods {

const QList<CloudMethod>& all()
{
    static const QList<CloudMethod> methods = buildMethods();
    return methods;
}

const CloudMethod* find(const QString& name)
{
    // The service is not compared; the first entry with the name wins.
    for (const CloudMethod& method : all())
        if (method.name == name)
            return &method;
    return nullptr;
}

QStringList services()
{
    QStringList names;
    for (const CloudMethod& method : all())
        if (!names.contains(method.service))
            names.append(method.service);
    return names;
}

} // namespace CloudMethods
