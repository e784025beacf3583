#pragma once

#include <QString>

#include <optional>
#include <utility>

// A failure carries the text that is shown to the cashier; success carries nothing.
class [[nodiscard]] Result
{
public:
    static Result success() { return Result(); }
    static Result failure(QString message) { return Result(std::move(message)); }

    bool ok() const { return !m_message.has_value(); }
    explicit operator bool() const { return ok(); }
    QString message() const { return m_message.value_or(QString()); }

private:
    Result() = default;
    explicit Result(QString message) : m_message(std::move(message)) {}

    std::optional<QString> m_message;
};

// A value, or the text of the failure that kept it from being made.
template <typename T>
class [[nodiscard]] ResultOf
{
public:
    ResultOf(T value) : m_value(std::move(value)) {}
    static ResultOf failure(QString message) { return ResultOf(Result::failure(std::move(message))); }
    ResultOf(Result failed) : m_error(failed.message()) {}

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    const T& value() const { return *m_value; }
    T& value() { return *m_value; }
    T valueOr(T fallback) const { return m_value.value_or(std::move(fallback)); }
    QString message() const { return m_error; }
    Result result() const { return ok() ? Result::success() : Result::failure(m_error); }

private:
    std::optional<T> m_value;
    QString m_error;
};
