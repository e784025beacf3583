#include "PoleDisplayCommands.h"

#include "Currency.h"
#include "TextCodec.h"

namespace {
constexpr char Esc = 0x1B;
constexpr char Cr = 0x0D;
} // namespace

std::optional<QByteArray> PoleAmountCommand(const QString& amountText)
{
    const std::optional<Currency> amount = Currency::parse(amountText);
    if (!amount)
        return std::nullopt;
    // At least six wide before trimming, so the trimmed text is just the amount with two decimals.
    QByteArray command = Esc + QByteArray("QA") + TextCodec::toGbk(amount->toString(2)) + Cr;
    return command;
}

QByteArray PoleIndicatorCommand(const QString& code)
{
    QByteArray command = Esc + QByteArray("s") + TextCodec::toGbk(code);
    return command;
}
