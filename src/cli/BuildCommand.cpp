#include "BuildCommand.h"

#include "ZMR.h"

namespace {

// Runs a step on one file and names that file in the errors that do not name it already.
template <typename Step>
void onFile(const QString &fileName, Step step)
{
    try {
        step();
    } catch (const EFOpenError &) {
        throw;
    } catch (const EFCreateError &) {
        throw;
    } catch (const Exception &error) {
        throw Exception(QStringLiteral("%1: %2").arg(fileName, error.Message()));
    }
}

} // namespace

void runBuild(const BuildRequest &request)
{
    TGraphicPack pack;
    if (request.author)
        pack.Author = *request.author;
    if (request.version) {
        pack.Header.VerMajor = request.version->major;
        pack.Header.VerMinor = request.version->minor;
    }
    if (request.activity)
        pack.Header.Activity = *request.activity;
    for (const QString &patch : request.patches)
        onFile(patch, [&] { pack.AddFromFile(patch); });
    onFile(request.output, [&] { pack.SaveToFile(request.output); });
}
