#pragma once

// The document: the one package a main window edits, the file it is saved to and whether it
// holds unsaved changes, with every change made to it (New, saving, adding patch files, the
// author, the version, an activity, an entry). It has no widgets, so that the window's
// commands can be tested without one; the window asks the questions and shows the progress,
// and its views follow the document's signals.

#include "package/ZMR.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// Told before each file of an add, with the number of files done; false stops the add.
using AddProgress = std::function<bool(qsizetype done, qsizetype total, const QString &file)>;

// The caption for a package file: the product name and the file-name part of
// `packFileName` (what follows its last "/"), with " *" when `modified`.
QString WindowCaption(const QString &packFileName, bool modified);

class PackageDocument : public QObject
{
    Q_OBJECT

public:
    explicit PackageDocument(QObject *parent = nullptr);
    ~PackageDocument() override;

    // The package being edited, to read; none before the first New. Changes go through the
    // operations below.
    const TGraphicPack *package() const { return GraphicPack.get(); }
    // The file the package is saved to; the new-package name while it has never been saved.
    const QString &fileName() const { return PackFileName; }
    // Whether the package holds changes that are not saved.
    bool modified() const { return PackModified; }
    bool neverSaved() const;

    QString caption() const;

    // New: an empty package that has never been saved and holds no unsaved changes.
    void NewPackage();
    // Reading packages is not provided: raises what TGraphicPack::LoadFromFile raises, and the
    // document stays as it was.
    void open(const QString &fileName);
    // Writes the package to its file and clears the unsaved flag; false, nothing changed,
    // when `progress` stopped the save.
    bool save(const SaveProgress &progress = {});
    // Writes the package to `fileName`, which becomes its file once written, and clears the
    // flag; a failed or stopped save leaves the name and the flag as they were.
    bool saveAs(const QString &fileName, const SaveProgress &progress = {});
    // Imports the patch files in order; a file that fails ends the add with its error, naming
    // it, and the files before it stay. Only regular files are read, so that a FIFO among
    // them cannot block. The flag is set when any file was added; entriesReset follows every
    // add, also one that failed or was stopped.
    void addFiles(const QStringList &files, const AddProgress &progress = {});

    // The window's edits: each writes its value into the package and sets the flag when the
    // value differs from the one stored, and leaves both alone when it does not.
    void setAuthor(const TAuthorBlock &author);
    void setVersion(std::uint8_t major, std::uint8_t minor);
    // The package's own activity word.
    void setActivity(std::uint16_t activity);
    // Replaces entry `index` whole; emits entryChanged when it changed.
    void setEntry(int index, const TPictureEntry &entry);

signals:
    void captionChanged(const QString &caption);
    // The entry table may have changed as a whole (New, an add): views read it again.
    void entriesReset();
    // Entry `index` holds new values.
    void entryChanged(int index);

private:
    // Tests start a document from a given name and flag through it (tests/support).
    friend class PackageDocumentState;

    // Each emits captionChanged when the caption changes with it. setFileName names the file
    // the next Save writes without writing it.
    void setFileName(const QString &fileName);
    void setModified(bool modified);
    void addFile(const QString &file);

    std::unique_ptr<TGraphicPack> GraphicPack;
    QString PackFileName;
    bool PackModified = false;
};
