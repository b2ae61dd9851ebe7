/*
 * Edits one database profile through sixteen combo boxes kept in an array, whose index is the
 * limit number used by the captions, the groups and the SQL lists alike. The constructor builds
 * the boxes and ends with Start; PrepareQueries sets up the query, ReadDefinition writes its rows
 * into the boxes, and Spec hands current and saved texts to the SQL builders. The server's version
 * decides whether the password limits take part.
 */
#include "admin/fprofile.h"

#include "admin/zqprofilesql.h"
#include "app/zqdispatch.h"
#include "app/zqhhelp.h"
#include "app/zqsession.h"
#include "controls/zqstdctl.h"
#include "core/zqsub.h"
#include "platform/zqdb.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

namespace {

TObjEditorKind ProfileKind()
{
    TObjEditorKind kind;
    kind.Word = QStringLiteral("PROFILE");
    kind.ObjType = 67;
    kind.GuiKey = QStringLiteral("PROFILE");
    kind.HasSchema = false;
    kind.AskPageChange = QStringLiteral("信息已被更改。需要编译吗？");
    kind.Deleted = QStringLiteral("对象已经删除。");
    kind.NoChangeReloads = false;
    return kind;
}

} // namespace

TfrmProfile::TfrmProfile(TzqSession* AOwner, const QString& ObjectName, TOpenMode OpenMode, TSourceMode mode)
    : TzqObjForm(AOwner, ProfileKind(), QString(), ObjectName, mode, &FindOpen<TfrmProfile>)
{
    setObjectName(QStringLiteral("frmProfile"));
    SetHelpContext(this, 40300);
    // Entry i here, in labels and in cmbLimit must be the same limit, in the order of
    // ProfileLimitNames, or a value appears under the wrong caption.
    static const char* const names[16] = {
        "cmbSessionsPerUser", "cmbCPUPerSession",         "cmbConnectTime",       "cmbIdleTime",
        "cmbLogicalReadsPerSession", "cmbPrivateSGA",     "cmbCompositeLimit",    "cmbCPUPerCall",
        "cmbLogicalReadsPerCall", "cmbFailedLoginAttempts", "cmbPasswordLockTime", "cmbPasswordLifeTime",
        "cmbPasswordReuseTime", "cmbPasswordReuseMax",    "cmbPasswordGraceTime", "cmbPasswordVerifyFunction"};
    static const char* const labels[16] = {
        "session数",     "CPU时间(秒)",     "连接时间(分)",     "等待时间(分)",     "读取BLOCK数",
        "占有SGA的大小(KB)", "总资源消耗量", "ＣＰＵ时间(秒)",   "读取BLOCK数",      "登录失败可能性",
        "锁定帐号时间(天)", "使用可能期间(天)", "继续使用的时间(天)", "更改次数",     "更改宽限期(天)",
        "认证用函数"};
    // The group of each limit, by its first limit.
    struct Group {
        int first, last;
        const char* title;
    };
    // Both ends are inclusive, and together the ranges cover 0 to 15 without a gap. A limit in no
    // range would leave a null pointer in cmbLimit, which SaveControls and Spec use untested.
    static const Group groups[] = {{0, 0, " 1用户相应的限制"},
                                   {1, 6, " 1session相应的限制"},
                                   {7, 8, " １call program相应的限制 "},
                                   {9, 15, "认证相关的限制"}};
    auto* page = new QGridLayout(tabDefine);
    int column = 0;
    for (const Group& g : groups) {
        auto* box = new QGroupBox(QString::fromUtf8(g.title), tabDefine);
        auto* layout = new QGridLayout(box);
        int row = 0;
        for (int i = g.first; i <= g.last; ++i, ++row) {
            // The heading takes a grid row of its own: limits 9 and 10 sit on rows 0 and 1, the
            // heading on row 2, and row++ pushes limit 11 down to row 3.
            if (i == 11)
                layout->addWidget(new QLabel(QStringLiteral("[有关密码的限制]"), box), row++, 1);
            auto* combo = new TzqComboBox(box);
            combo->setObjectName(QLatin1String(names[i]));
            combo->setEditable(true);
            combo->setMaxVisibleItems(20);
            combo->addItems(i == kVerifyFunctionLimit ? QStringList{QStringLiteral("NULL"), QStringLiteral("DEFAULT")}
                                                      : QStringList{QStringLiteral("UNLIMITED"), QStringLiteral("DEFAULT")});
            combo->setEditText(QStringLiteral("DEFAULT"));
            auto* label = new QLabel(QString::fromUtf8(labels[i]), box);
            label->setBuddy(combo);
            layout->addWidget(label, row, 0);
            layout->addWidget(combo, row, 1);
            WatchChanges(combo);
            cmbLimit[i] = combo;
        }
        layout->setRowStretch(row, 1);
        // The password group spans both rows at the right and leaves column alone, so column
        // counts just the other three groups.
        if (g.first == 9) {
            box->setObjectName(QStringLiteral("grpPassword"));
            grpPassword = box;
            page->addWidget(box, 0, 2, 2, 1);
        } else {
            // The first two groups one above the other, the call group beside them.
            page->addWidget(box, column == 0 ? 0 : column == 1 ? 1 : 0, column < 2 ? 0 : 1, column == 2 ? 2 : 1, 1);
            ++column;
        }
    }
    cmbPrivateSGA = cmbLimit[kPrivateSGALimit];
    cmbPasswordVerifyFunction = cmbLimit[kVerifyFunctionLimit];
    FitFieldToName(cmbPasswordVerifyFunction);
    resize(760, 420);

    Start(OpenMode);
}

void TfrmProfile::GetScript(TzqSession* AOwner, const QString& ObjectName, QIODevice* Stream)
{
    TfrmProfile editor(AOwner, ObjectName, omDefine, smText);
    editor.WriteScript(Stream);
}

void TfrmProfile::PrepareQueries()
{
    qryProfile = CreateQuery();
    qryProfile->SetSQL(QLatin1String(kProfileQuerySQL));
    // Hidden boxes still exist and hold DEFAULT, so loops over cmbLimit need no version test. Spec
    // repeats this comparison for PasswordLimits; the two must stay alike.
    if (OwnerForm()->DBVer < 80000)
        grpPassword->hide();
}

void TfrmProfile::ReadDefinition()
{
    OpenQuery(qryProfile, {ObjectName()});
    TQueryCloser closer{qryProfile};
    if (qryProfile->Eof())
        NotFound();
    // Each row holds a limit's name and value. A name missing from the list gives index -1 and is
    // passed over; a limit without a row keeps the text it had.
    for (; !qryProfile->Eof(); qryProfile->Next()) {
        const int i = ProfileLimitNames().indexOf(qryProfile->Fields(0)->AsString());
        if (i >= 0)
            cmbLimit[i]->setEditText(qryProfile->Fields(1)->AsString());
    }
    // Has to follow the loop, since it works on the text the loop put in the box. FSGAInBytes is
    // set here too and goes on to the SQL builders through Spec.
    cmbPrivateSGA->setEditText(PrivateSGAShown(cmbPrivateSGA->currentText(), &FSGAInBytes));
    if (cmbPasswordVerifyFunction->currentText() == u"UNLIMITED")
        cmbPasswordVerifyFunction->setEditText(QStringLiteral("NULL"));
}

void TfrmProfile::SaveControls()
{
    for (TzqComboBox* combo : cmbLimit)
        combo->Save();
}

TProfileSpec TfrmProfile::Spec() const
{
    TProfileSpec profile;
    profile.Name = ObjectName();
    for (const TzqComboBox* combo : cmbLimit) {
        profile.Limits << combo->currentText();
        profile.Saved << combo->SaveValue();
    }
    profile.PasswordLimits = OwnerForm()->DBVer >= 80000;
    profile.SGAInBytes = FSGAInBytes;
    return profile;
}

bool TfrmProfile::NeedsRecreate()
{
    // An existing profile is altered in place only from the definition page; a new one, a script
    // or the source page needs the full CREATE.
    return IsNew() || SourceMode == smText || OnPage(tabSource);
}

void TfrmProfile::MakeCreateSQL(QStringList& Lines)
{
    ProfileCreateSQL(Spec(), Lines);
}

void TfrmProfile::MakeAlterSQL(QStringList& Lines)
{
    ProfileAlterSQL(Spec(), Lines);
}

void TfrmProfile::MakeDropSQL(QStringList& Lines)
{
    Lines << QStringLiteral("DROP PROFILE ") + QuoteName(ObjectName()) << QStringLiteral("/");
}

QString TfrmProfile::DeleteSQL() const
{
    return QStringLiteral("DROP PROFILE ") + QuoteName(ObjectName()) + (FCascade ? QStringLiteral(" CASCADE") : QString());
}

TCheckList TfrmProfile::DeleteChecks()
{
    // The check box writes through this pointer into the member, which DeleteSQL reads afterwards
    // to add CASCADE. Clearing it first makes each question start unticked.
    FCascade = false;
    return {{QStringLiteral("CASCADE 选项"), &FCascade}};
}

void RegisterProfileEditor()
{
    RegisterEditor(67, {[](TzqSession* owner, int, const QString&, const QString& name, TOpenMode mode, bool, int) {
                            return TzqObjForm::OpenOrNothing(
                                [&]() -> QWidget* { return new TfrmProfile(owner, name, mode); });
                        },
                        [](TzqSession* owner, int, const QString&, const QString& name, QIODevice* stream,
                           const QString&, const QString&) { TfrmProfile::GetScript(owner, name, stream); }});
}

#include "moc_fprofile.cpp"
