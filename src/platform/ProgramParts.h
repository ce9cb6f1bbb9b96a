#pragma once
// The files that come with the program beside its resources: the scripts'
// X11 helper.
#include <QString>

namespace platform {

// `fileName` beside the program in `programFolder`, in the installation's
// ../libexec/quillmark, or else `builtPath` (where the build put it, for test
// programs in other folders; empty for none): the first that is a file (an
// executable one when `executable`), as an absolute path; empty when none is.
QString findProgramPart(const QString& programFolder, const QString& fileName, const QString& builtPath,
                        bool executable);

QString findX11Helper();  // quillmark-x11, run by the scripts

}  // namespace platform
