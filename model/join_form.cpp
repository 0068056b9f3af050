#include "model/join_form.h"

#include "engine/messages/display_text.h"
#include "engine/recover/protected_set.h"
#include "engine/recover/set_recovery.h"
#include "engine/verify/set_verification.h"
#include "engine/set/split_path.h"
#include "engine/set/split_set_files.h"
#include "model/field_text.h"
#include "model/status_wording.h"

namespace pelk::model {

bool JoinForm::setInfoPath(std::string path)
{
    m_pieceSet.reset();
    if (!HasInfoFileExtension(path)) {
        NamedSet set = path.empty() ? NamedSet{} : MakeOutSet(path);
        if (path.empty() || set.problem == MessageId::IDS_NOTINFOFILE) {
            const bool emptied = !path.empty();
            m_infoPath.clear();
            m_targetName.clear();
            return emptied;
        }
        m_infoPath = std::move(path);
        m_targetName = set.problem ? std::string() : set.targetName;
        m_pieceCount = set.problem ? 0 : set.pieceCount;
        m_pieceSet = std::move(set);
        return false;
    }
    m_infoPath = std::move(path);
    const InfoFileContent info = ReadInfoFile(m_infoPath);
    if (info.result != InfoFileContent::Result::Read)
        return false; // an info file that cannot be opened changes nothing
    // A file that ends before a line yields an empty name or a count of 0; they are shown as read, so a
    // recombination reports what is missing instead of using the values of an earlier file.
    m_targetName = info.sourceName;
    m_pieceCount = info.pieceCount;
    return false;
}

std::string JoinForm::shownTargetName() const
{
    return EscapedForDisplay(m_targetName);
}

std::string JoinForm::piecesFolder() const
{
    if (m_pieceSet && !m_pieceSet->problem)
        return m_pieceSet->folder;
    // Not SplitPath's folder, which is cut at 255 bytes: a deep folder is still the info file's.
#ifdef _WIN32
    const std::size_t slash = m_infoPath.find_last_of("/\\:");
#else
    const std::size_t slash = m_infoPath.rfind('/');
#endif
    return slash == std::string::npos ? std::string(".") : m_infoPath.substr(0, slash + 1);
}

RecombinationRequest JoinForm::request() const
{
    RecombinationRequest request;
    request.infoPath = m_infoPath;
    request.targetName = LimitBytes(m_targetName, kMaxTargetNameBytes);
    request.pieceCount = m_pieceCount;
    request.piecesFolder = piecesFolder();
    request.destination = request.piecesFolder;
    if (m_pieceSet && !m_pieceSet->problem) {
        request.infoPath = m_pieceSet->infoPath;
        request.pieceBase = m_pieceSet->pieceBase;
        request.layout = m_pieceSet->layout;
    }
    return request;
}

namespace {

// Shows every line on the status line and keeps it for the details.
class KeptLines final : public StatusSink {
public:
    KeptLines(StatusSink& line, std::vector<std::string>& kept) : m_line(line), m_kept(kept) {}
    void showStatus(const std::string& text) override
    {
        m_kept.push_back(text);
        m_line.showStatus(text);
    }

private:
    StatusSink& m_line;
    std::vector<std::string>& m_kept;
};

// A job on the set `infoPath` names, made out as pelk-cli makes it out, showing what `check` finds.
template <typename Check>
RunJob SetJob(const std::string& infoPath, const std::string& folder,
              const std::shared_ptr<std::vector<std::string>>& lines, Check check)
{
    return [infoPath, folder, lines, check](const DisplaySinks& sinks) {
        lines->clear();
        KeptLines kept(sinks.status, *lines);
        FolderWording wording(kept, folder);
        if (infoPath.empty())
            return ShowMessage(wording, MessageId::IDS_NOFILENAME);
        const NamedSet set = MakeOutProtectedSet(infoPath);
        if (set.problem)
            return ShowMessage(wording, *set.problem, set.problemInsert);
        return check(set, wording);
    };
}

} // namespace

RunJob JoinForm::verifyJob() const
{
    return SetJob(m_infoPath, piecesFolder(), m_runLines,
                  [](const NamedSet& set, StatusSink& status) { return VerifySet(set, status); });
}

RunJob JoinForm::repairJob() const
{
    return SetJob(m_infoPath, piecesFolder(), m_runLines,
                  [](const NamedSet& set, StatusSink& status) { return RepairSet(set, status, true); });
}

std::vector<JoinForm::BrowseFilter> JoinForm::BrowseFilters()
{
    // As on a file system that ignores case: report.plk and .Plk are listed too.
    return {{"*.PLK", {"*.[pP][lL][kK]"}}, {"*.000, *.001", {"*.000", "*.001"}}};
}

RunJob JoinForm::executeJob() const
{
    if (m_pieceSet && m_pieceSet->problem) {
        return [problem = *m_pieceSet->problem, insert = m_pieceSet->problemInsert,
                folder = piecesFolder()](const DisplaySinks& sinks) {
            FolderWording wording(sinks.status, folder);
            return ShowMessage(wording, problem, insert);
        };
    }
    return [request = request()](const DisplaySinks& sinks) {
        FolderWording wording(sinks.status, request.piecesFolder);
        return Recombine(request, {wording, sinks.total, sinks.piece, sinks.transfer});
    };
}

} // namespace pelk::model
