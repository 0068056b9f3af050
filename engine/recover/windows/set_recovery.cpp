#include "engine/recover/set_recovery.h"

// The recovery files need GF(2^16) arithmetic, MD5 and CRC-32 libraries that Debian builds only for Linux:
// this build makes and uses none. Commands that would write them refuse; joins and checks go on as without
// recovery files.

namespace pelk {

struct DivisionRecovery::State {};

bool IsSetRecoveryFile(const std::string&, std::string_view)
{
    return false; // none is made here, so none is stale
}

MessageId ProtectSet(const NamedSet&, const RecoveryAmount&, StatusSink& status, bool, FailureDetail*)
{
    return ShowMessage(status, MessageId::IDS_RECOVERYNOTBUILT);
}

MessageId RepairSet(const NamedSet&, StatusSink& status, bool, FailureDetail*)
{
    return ShowMessage(status, MessageId::IDS_RECOVERYNOTBUILT);
}

RecoveryReport ReportRecovery(const NamedSet&)
{
    return {};
}

DivisionRecovery::DivisionRecovery(const std::string&, std::uint64_t, std::uint64_t, std::int64_t,
                                   const RecoveryAmount&)
    : m_refusal(MessageId::IDS_RECOVERYNOTBUILT)
{
}

DivisionRecovery::~DivisionRecovery() = default;

std::uint64_t DivisionRecovery::bytes() const
{
    return 0;
}

void DivisionRecovery::start(const platform::Folder&, const platform::File&, mode_t) {}

DivisionRecovery::Made DivisionRecovery::finish()
{
    return {};
}

std::optional<MessageId> JoinRebuild::prepare(const platform::Folder&, const platform::Folder&, const std::string&,
                                             std::int32_t, const SetLayout&, std::string&, FailureDetail*)
{
    return std::nullopt;
}

std::optional<platform::FileInfo> JoinRebuild::info(const std::string&) const
{
    return std::nullopt;
}

platform::File JoinRebuild::open(const std::string&) const
{
    return {};
}

} // namespace pelk
