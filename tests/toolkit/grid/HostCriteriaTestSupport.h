#pragma once
// Criteria whose conditions name their items through a filter host, as a filter builder keeps
// them: a link stands in a stream by the host's ID and name for it, and a stream's ID or name
// (the name in any case, as the builder reads it) finds the host's link again.
#include "platform/rtl/SysUtils.h"
#include "toolkit/data/cxFilter.h"
#include "toolkit/grid/cxFilterControl.h"

#include <string>

namespace fctest {

using namespace cx;

class HostCriteria : public TcxFilterCriteria {
    RTL_CLASS(HostCriteria, TcxFilterCriteria)
    explicit HostCriteria(IcxFilterControl* host) : host_(host) { SetVersion(3); }
    int GetIDByItemLink(TObject* link) override
    {
        int i = IndexOf(link);
        return i >= 0 ? host_->GetFilterItemLinkID(i) : -1;
    }
    std::string GetNameByItemLink(TObject* link) override
    {
        int i = IndexOf(link);
        return i >= 0 ? host_->GetItemLinkName(i) : std::string();
    }
    TObject* GetItemLinkByID(int id) override
    {
        for (int i = 0; i < host_->GetFilterCount(); ++i)
            if (host_->GetFilterItemLinkID(i) == id)
                return host_->GetFilterItemLink(i);
        return nullptr;
    }
    TObject* GetItemLinkByName(const std::string& name) override
    {
        for (int i = 0; i < host_->GetFilterCount(); ++i)
            if (SameText(host_->GetItemLinkName(i), name))
                return host_->GetFilterItemLink(i);
        return nullptr;
    }

private:
    int IndexOf(TObject* link)
    {
        for (int i = 0; i < host_->GetFilterCount(); ++i)
            if (host_->GetFilterItemLink(i) == link)
                return i;
        return -1;
    }
    IcxFilterControl* host_;
};

} // namespace fctest
