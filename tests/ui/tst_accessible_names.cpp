// What screen readers hear: every control of the main window and of the About box carries its
// own accessible name, read through Qt's accessibility interfaces as the accessibility bus
// reads them.

#include "support/MainWindowFixture.h"
#include "ui/AccStatus.h"

#include <QAccessible>
#include <QAction>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeView>

using namespace MainWindowFixture;

namespace {

QString nameOf(QObject *object)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(object);
    return accessible ? accessible->text(QAccessible::Name) : QStringLiteral("<no interface>");
}

QObject *component(const QString &name)
{
    if (FMain->objectName() == name)
        return FMain;
    if (FAbout->objectName() == name)
        return FAbout;
    if (QObject *child = FMain->findChild<QObject *>(name))
        return child;
    return FAbout->findChild<QObject *>(name);
}

// Roles of what is no control: plain containers, frames, separators, the size grip.
bool isDecoration(QAccessible::Role role)
{
    return role == QAccessible::Client || role == QAccessible::Border
           || role == QAccessible::Separator || role == QAccessible::Grip;
}

QString describe(QAccessibleInterface *accessible)
{
    const QObject *object = accessible->object();
    return QStringLiteral("%1 (role %2)")
        .arg(object ? object->objectName() + QLatin1Char(' ')
                          + QString::fromLatin1(object->metaObject()->className())
                    : accessible->text(QAccessible::Name))
        .arg(int(accessible->role()));
}

// Every visible control under `accessible` has a name, and no group takes the name of the
// group around it.
void checkNamesUnder(QAccessibleInterface *accessible, const QString &enclosingGroupName)
{
    if (accessible->state().invisible)
        return;
    const QString name = accessible->text(QAccessible::Name);
    // A status bar's name is the message it shows, empty when it shows none; its description
    // says what it is.
    if (accessible->role() == QAccessible::StatusBar)
        QVERIFY2(!accessible->text(QAccessible::Description).isEmpty(),
                 qPrintable(describe(accessible)));
    else if (!isDecoration(accessible->role()))
        QVERIFY2(!name.trimmed().isEmpty(), qPrintable(describe(accessible)));
    QString groupName = enclosingGroupName;
    if (accessible->role() == QAccessible::Grouping) {
        QVERIFY2(name != enclosingGroupName,
                 qPrintable(describe(accessible)
                            + QStringLiteral(" is named after its enclosing group")));
        groupName = name;
    }
    for (int i = 0; i < accessible->childCount(); ++i)
        checkNamesUnder(accessible->child(i), groupName);
}

} // namespace

class TestAccessibleNames : public MainWindowTest
{
    Q_OBJECT

private slots:
    void names_data()
    {
        QTest::addColumn<QString>("component");
        QTest::addColumn<QString>("name");
        // The group boxes by their captions, an edit by its group's caption (the two version
        // numbers by the group's caption and which of them), labels and check boxes by their
        // captions, the check-all button and the strip by their hints.
        const QList<std::pair<const char *, QString>> names = {
            {"GrpBoxProps", QStringLiteral("Параметры пакета:")},
            {"GrpBoxPicProps", QStringLiteral("№ картинки в PIT:")},
            {"StaticTextBucks", QStringLiteral("$ = HEX")},
            {"EdPicNo", QStringLiteral("№ картинки в PIT:")},
            {"GrpBoxPackCopyright", QStringLiteral("Автор:")},
            {"EditCopyright", QStringLiteral("Автор:")},
            {"GrpBoxVer", QStringLiteral("Версия пакета:")},
            {"SpEditVerMaj", QStringLiteral("Версия пакета: старший номер")},
            {"LblVerDot", QStringLiteral("•")},
            {"SpEditVerMin", QStringLiteral("Версия пакета: младший номер")},
            {"LblActive", QStringLiteral("Активность")},
            {"ChkBoxActiveGlobal", QStringLiteral("Глобально")},
            {"SpdBtnCheckAll", QStringLiteral("Установить все")},
            {"ChkLstBoxProfiles", QStringLiteral("Профили")},
            {"PanelSplitter", QStringLiteral("Скрыть/показать панель параметров")},
            {"ListViewItemList", QStringLiteral("Картинки пакета")},
            {"MainMenuMainForm", QStringLiteral("Главное меню")},
            {"N1", QStringLiteral("Файл")},
            {"N3", QStringLiteral("Действия")},
            {"N6", QStringLiteral("Справка")},
            {"ToolBarMain", QStringLiteral("Панель инструментов")},
            {"FAbout", QStringLiteral("О программе Korvel® ZMR Creator")},
            {"StaticText1", QStringLiteral("О программе Korvel® ZMR Creator")},
            {"ImgLogo", QStringLiteral("Логотип")},
            {"REInfo", QStringLiteral("Сведения о программе")},
            {"SpdBtnOK", QStringLiteral("Зашибись !")},
        };
        for (const auto &[component, name] : names)
            QTest::newRow(component) << QString::fromLatin1(component) << name;
    }

    void names()
    {
        QFETCH(QString, component);
        QFETCH(QString, name);
        QObject *object = ::component(component);
        QVERIFY2(object, qPrintable(component));
        QCOMPARE(nameOf(object), name);
    }

    // The status bar is heard by its message, as Qt exposes it: the long hint of what the
    // pointer is over, and then nothing; "Строка состояния" is its description.
    void statusBarSpeaksItsHint()
    {
        QStatusBar *status = FMain->AccStatusBarMainForm;
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(status);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::StatusBar);
        QCOMPARE(accessible->text(QAccessible::Description), QStringLiteral("Строка состояния"));
        QWidget *newButton = FMain->ToolBarMain->widgetForAction(FMain->ANew);
        QTest::mouseMove(newButton, newButton->rect().center());
        QTRY_COMPARE(nameOf(status), QStringLiteral("Создать новый пустой пакет"));
        QTest::mouseMove(FMain->ListViewItemList->viewport(), QPoint(100, 100));
        QTRY_COMPARE(nameOf(status), QString());
    }

    // The hint beside the picture number, which says that `$` starts a hexadecimal number, is
    // heard with the field.
    void pictureNumberDescribedByItsHint()
    {
        QAccessibleInterface *field = QAccessible::queryAccessibleInterface(panel().EdPicNo);
        QVERIFY(field);
        QCOMPARE(field->text(QAccessible::Description), QStringLiteral("$ = HEX"));
    }

    // Each profile is heard as a check box, and as ticked when it is.
    void profilesAreCheckBoxes()
    {
        QAccessibleInterface *profiles = QAccessible::queryAccessibleInterface(
            panel().ChkLstBoxProfiles);
        QVERIFY(profiles);
        QCOMPARE(profiles->childCount(), 8);
        panel().ChkLstBoxProfiles->item(7)->setCheckState(Qt::Checked);
        for (int k = 0; k < 8; ++k) {
            QAccessibleInterface *profile = profiles->child(k);
            QCOMPARE(profile->text(QAccessible::Name), QStringLiteral("Профиль %1").arg(k + 1));
            QCOMPARE(profile->role(), QAccessible::CheckBox);
            QVERIFY(profile->state().checkable);
            QCOMPARE(bool(profile->state().checked), k == 7);
        }
    }

    void panelNamesInPictureMode()
    {
        enterPictureMode();
        QCOMPARE(nameOf(FMain->GrpBoxProps), QStringLiteral("Параметры картинки:"));
        QCOMPARE(nameOf(panel().GrpBoxPicProps), QStringLiteral("№ картинки в PIT:"));
        QCOMPARE(nameOf(panel().EdPicNo), QStringLiteral("№ картинки в PIT:"));
    }

    void everyControlNamed_data()
    {
        QTest::addColumn<bool>("pictureMode");
        QTest::addColumn<bool>("aboutShown");
        QTest::newRow("package mode") << false << false;
        QTest::newRow("picture mode") << true << false;
        QTest::newRow("About box shown") << false << true;
    }

    void everyControlNamed()
    {
        QFETCH(bool, pictureMode);
        QFETCH(bool, aboutShown);
        if (pictureMode)
            enterPictureMode();
        if (aboutShown) {
            FAbout->show();
            QVERIFY(QTest::qWaitForWindowExposed(FAbout));
        }
        checkNamesUnder(QAccessible::queryAccessibleInterface(FMain), QString());
        checkNamesUnder(QAccessible::queryAccessibleInterface(FAbout), QString());
        FAbout->hide();
    }
};

ZMR_MAIN_WINDOW_TEST_MAIN(TestAccessibleNames)
#include "tst_accessible_names.moc"
