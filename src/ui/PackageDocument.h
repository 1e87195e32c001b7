#pragma once

// The document: the one package a main window edits, the file it is saved to and whether it
// holds unsaved changes, with what is done to it as a whole (New, saving, adding patch
// files). It has no widgets, so that the window's commands can be tested without one; the
// window asks the questions, shows the progress and rebuilds its views.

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

    // The package being edited; none before the first New.
    TGraphicPack *package() const { return GraphicPack.get(); }
    // The file the package is saved to; the new-package name while it has never been saved.
    const QString &fileName() const { return PackFileName; }
    bool modified() const { return PackModified; }
    bool neverSaved() const;

    // Each emits captionChanged when the caption changes with it.
    void setPackFileName(const QString &fileName);
    void setPackModified(bool modified);
    QString caption() const;

    // New: an empty package that has never been saved and holds no unsaved changes.
    void NewPackage();
    // Writes the package to its file and clears the unsaved flag; false, nothing changed,
    // when `progress` stopped the save.
    bool save(const SaveProgress &progress = {});
    // Writes the package to `fileName`, which becomes its file once written, and clears the
    // flag; a failed or stopped save leaves the name and the flag as they were.
    bool saveAs(const QString &fileName, const SaveProgress &progress = {});
    // Imports the patch files in order; a file that fails ends the add with its error, naming
    // it, and the files before it stay. Only regular files are read, so that a FIFO among
    // them cannot block. The flag is set when any file was added.
    void addFiles(const QStringList &files, const AddProgress &progress = {});
    // Writes an edited entry back and sets the flag.
    void setEntry(int index, const TPictureEntry &entry);

signals:
    void captionChanged(const QString &caption);

private:
    void addFile(const QString &file);

    std::unique_ptr<TGraphicPack> GraphicPack;
    QString PackFileName;
    bool PackModified = false;
};
