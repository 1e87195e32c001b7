#pragma once

// Starts the main window as the program does (main window, then the hidden About box, shown
// and activated, so that the first activation runs New) with a scripted Dialogs service,
// and tears it down again. The test program runs in the program's start-up look.

#include "package/ZMR.h"
#include "platform/app/Application.h"
#include "platform/startup/QtTranslation.h"
#include "platform/widgets/SpinEdit.h"
#include "support/GuiTestMain.h"
#include "support/PackageDocumentState.h"
#include "support/PatchFixtures.h"
#include "support/ScriptedDialogs.h"
#include "ui/StartUp.h"
#include "ui/ZMRCreatorAbout.h"
#include "ui/ZMRcreator_M.h"

#include <QApplication>
#include <QByteArray>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <functional>
#include <memory>
#include <vector>

namespace MainWindowFixture {

inline void installQtRussianTranslation()
{
    QVERIFY(InstallQtRussianTranslation());
}

// The program's start-up from the application title on; the window's document starts empty.
inline void startMainWindow()
{
    CreateForms();
    QVERIFY(QTest::qWaitForWindowActive(FMain));
}

inline void stopMainWindow()
{
    DestroyForms();
}

// The main window's document, and the package it edits.
inline PackageDocument &doc()
{
    return FMain->document();
}

inline const TGraphicPack &pack()
{
    return *FMain->document().package();
}

// The properties panel keeps its controls to itself; a test finds them by their names, as a
// screen reader does.
template <typename T>
T *namedPanelControl(const char *name)
{
    auto *control = FMain->GrpBoxProps->findChild<T *>(QLatin1String(name));
    if (!control)
        qFatal("The properties panel has no %s named %s", T::staticMetaObject.className(), name);
    return control;
}

struct PanelControls
{
    QGroupBox *GrpBoxPicProps = namedPanelControl<QGroupBox>("GrpBoxPicProps");
    QLabel *StaticTextBucks = namedPanelControl<QLabel>("StaticTextBucks");
    QLineEdit *EdPicNo = namedPanelControl<QLineEdit>("EdPicNo");
    QGroupBox *GrpBoxPackCopyright = namedPanelControl<QGroupBox>("GrpBoxPackCopyright");
    QLineEdit *EditCopyright = namedPanelControl<QLineEdit>("EditCopyright");
    QGroupBox *GrpBoxVer = namedPanelControl<QGroupBox>("GrpBoxVer");
    SpinEdit *SpEditVerMaj = namedPanelControl<SpinEdit>("SpEditVerMaj");
    QLabel *LblVerDot = namedPanelControl<QLabel>("LblVerDot");
    SpinEdit *SpEditVerMin = namedPanelControl<SpinEdit>("SpEditVerMin");
    QFrame *BvlBorder = namedPanelControl<QFrame>("BvlBorder");
    QLabel *LblActive = namedPanelControl<QLabel>("LblActive");
    QCheckBox *ChkBoxActiveGlobal = namedPanelControl<QCheckBox>("ChkBoxActiveGlobal");
    QToolButton *SpdBtnCheckAll = namedPanelControl<QToolButton>("SpdBtnCheckAll");
    QListWidget *ChkLstBoxProfiles = namedPanelControl<QListWidget>("ChkLstBoxProfiles");
};

// The controls of the main window's properties panel.
inline PanelControls panel()
{
    return {};
}

// The document's file name and unsaved flag, set as a test's starting point.
inline void setDocFileName(const QString &fileName)
{
    PackageDocumentState::setFileName(doc(), fileName);
}

inline void setDocModified(bool modified)
{
    PackageDocumentState::setModified(doc(), modified);
}

using PackageBytes::patternData;
using PackageBytes::writePatch; // returns false when the file could not be written

// A picture of `size` data bytes added to the window's document from a patch file, as Add
// picture adds it, and shown in the list. The unsaved flag stays as it was, so that a test
// starts from a package that holds the pictures it needs.
inline void addPicture(quint16 picNo, quint32 pitData, int size)
{
    static const QTemporaryDir patches;
    const QString patch = patches.filePath(QStringLiteral("picture.wlt"));
    QVERIFY(writePatch(patch, picNo, pitData, QByteArray(size, '\x5A')));
    const bool modified = doc().modified();
    doc().addFiles({patch});
    setDocModified(modified);
}

// Clicks row `row` of the picture list, scrolled into view first.
inline void clickRow(int row)
{
    QTreeView *list = FMain->ListViewItemList;
    const QModelIndex index = list->model()->index(row, 0);
    list->scrollTo(index);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
}

// One picture added and its row clicked: the panel in picture mode.
inline void enterPictureMode()
{
    addPicture(0x80F, 0x00010002, 10);
    clickRow(0);
    QVERIFY(panel().GrpBoxPicProps->isVisible());
}

// A dialog that a test waits for with whenModalOpens, until it comes or the watch gives up.
struct ModalWatch
{
    QPointer<QTimer> timer;
    QByteArray typeName;
    bool answered = false;
};

// The watches of the running test function, oldest first.
inline std::vector<std::shared_ptr<ModalWatch>> &modalWatches()
{
    static std::vector<std::shared_ptr<ModalWatch>> watches;
    return watches;
}

// Ends every watch of the test function that ran; returns the type names of the dialogs that
// never came, one line each.
inline QByteArray endModalWatches()
{
    QByteArray missed;
    for (const std::shared_ptr<ModalWatch> &watch : modalWatches()) {
        delete watch->timer.data();
        if (!watch->answered)
            missed += "no " + watch->typeName + " opened\n";
    }
    modalWatches().clear();
    return missed;
}

// Once a modal dialog of type T is the active modal widget, hands it to `answer`. Gives up
// after five seconds, so that no timer is left behind; a dialog that never came fails the test
// function (MainWindowTest checks the watches after each one and names the dialog's type).
template <typename T>
void whenModalOpens(std::function<void(T *)> answer)
{
    auto watch = std::make_shared<ModalWatch>();
    watch->typeName = T::staticMetaObject.className();
    watch->timer = new QTimer(qApp);
    modalWatches().push_back(watch);
    auto tries = std::make_shared<int>(0);
    QTimer *timer = watch->timer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, tries, answer, watch] {
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
            timer->deleteLater();
            timer->stop();
            watch->answered = true;
            answer(dialog);
        } else if (++*tries > 500) {
            timer->deleteLater();
            timer->stop();
        }
    });
    timer->start(10);
}

} // namespace MainWindowFixture

// The frame of a main window test: scripted dialogs and the main window started before each
// test function and stopped after it, with a temporary folder of the test's own. A test class
// adds its own set-up in prepare() (run once the window has started) and its own tidying in
// tidyUp() (run before the window stops).
class MainWindowTest : public QObject
{
    Q_OBJECT

protected:
    virtual void prepare() {}
    virtual void tidyUp() {}

    ScriptedDialogs *FDialogs = nullptr;
    std::unique_ptr<QTemporaryDir> FDir;

private slots:
    void initTestCase() { MainWindowFixture::installQtRussianTranslation(); }
    void init()
    {
        FDialogs = ScriptedDialogs::install();
        MainWindowFixture::startMainWindow();
        FDir = std::make_unique<QTemporaryDir>();
        QVERIFY(FDir->isValid());
        prepare();
    }
    void cleanup()
    {
        const QByteArray missedDialogs = MainWindowFixture::endModalWatches();
        tidyUp();
        MainWindowFixture::stopMainWindow();
        FDir.reset();
        QVERIFY2(missedDialogs.isEmpty(), missedDialogs.constData());
    }
};

// Test programs of the main window run on the program's own application object and look.
#define ZMR_MAIN_WINDOW_TEST_MAIN(TestClass) ZMR_GUI_TEST_MAIN(TestClass)
