#pragma once
// A test's name made of a case's text: GoogleTest takes only letters, digits and '_' in a name.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace testnames {

// The text's ASCII letters and digits, each run of anything else one '_', none at either end
// ("memo (toolkit)" -> memo_toolkit).
inline std::string Of(const std::string& text)
{
    std::string name;
    for (const char c : text) {
        const bool ascii = static_cast<unsigned char>(c) < 0x80;
        if (ascii && std::isalnum(static_cast<unsigned char>(c)))
            name += c;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    return name;
}

// The name of a parameterised test whose case has a `Name`.
struct ByName {
    template <class P>
    std::string operator()(const ::testing::TestParamInfo<P>& info) const
    {
        return Of(info.param.Name);
    }
};

} // namespace testnames
