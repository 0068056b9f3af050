#pragma once

// Checking a set without joining it, and giving an existing set its checksum file.

#include "engine/digest/digest.h"
#include "engine/messages/display_sinks.h"
#include "engine/set/set_discovery.h"
#include "engine/messages/status_messages.h"

namespace pelk {

// Checks every piece 1 .. N of `set`: present, a regular file, of the set's shape (FitsSetShape) and, when the set's checksum file lies beside it, matching
// its line. Shows one line per piece on `status`, in order ("NAME: OK" or what is wrong with it), then the
// verdict, which it returns: IDS_SETWHOLE, IDS_SIZESONLY when there is no checksum file (only sizes were
// checked), IDS_SETDAMAGED when any piece failed, IDS_INTERRUPTED when a signal stopped it
// (platform/interruption.h), or the message that kept it from checking at all.
MessageId VerifySet(const NamedSet& set, StatusSink& status);

// Writes the checksum file of an existing set (the pieces' lines only: the source may be gone) beside its
// pieces, replacing one that is there, once every piece is there in the shape a division writes; an
// interruption leaves the old one as it was. Its digests are `algorithm`'s. Returns IDS_FINISHED or the
// message that stopped it, also shown on `status`.
MessageId WriteSetChecksums(const NamedSet& set, StatusSink& status, bool durable, FailureDetail* detail = nullptr,
                            const DigestAlgorithm& algorithm = DefaultDigest());

} // namespace pelk
