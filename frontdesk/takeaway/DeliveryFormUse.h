#pragma once

// The delivery forms live for the whole run, created by the start-up block; a caller without the block (a
// test of one form) gets one of its own for the use, stored in the same variable while it is shown.

#include "VclForm.h"

#include <memory>

template <typename T> class FormForUse
{
public:
    FormForUse(T*& variable, QWidget* parent) : m_variable(variable)
    {
        if (!variable)
            m_own.reset(CreateForm(variable, parent));
    }
    ~FormForUse()
    {
        if (m_own) {
            m_own.reset();
            m_variable = nullptr;
        }
    }
    FormForUse(const FormForUse&) = delete;
    FormForUse& operator=(const FormForUse&) = delete;
    T* operator->() const { return m_variable; }

private:
    T*& m_variable;
    std::unique_ptr<T> m_own;
};
