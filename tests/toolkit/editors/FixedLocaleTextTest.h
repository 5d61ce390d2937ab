#pragma once
// A fixture on a fixed locale (the zh-CN profile: "-" dates, ":" times, "." decimals, the clock
// standing still), the formats read again from it, over the fixture whose form the test uses
// (Base: a text family's form, a vertical grid's). The locale is set before Base sets up and given
// back after Base tears down, so that every editor the test makes and frees reads the same one.
#include "platform/rtl/Locale.h"
#include "toolkit/core/cxFormats.h"

#include <memory>
#include <utility>

template <class Base>
class FixedLocaleTextTest : public Base {
protected:
    using Base::Base;
    void SetUp() override
    {
        previousLocale = rtl::SetLocaleService(std::make_unique<rtl::FixedLocaleService>(46000.75));
        cx::cxFormatsUnit::Finalize();
        Base::SetUp();
    }
    void TearDown() override
    {
        Base::TearDown();
        cx::cxFormatsUnit::Finalize();
        rtl::SetLocaleService(std::move(previousLocale));
    }

    std::unique_ptr<rtl::ILocaleService> previousLocale;
};
