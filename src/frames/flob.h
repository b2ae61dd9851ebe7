#pragma once
// "输入值": one LOB or LONG value of a result, shown as text, as a hexadecimal dump, as a BMP or
// JPEG picture, or exchanged with a file. The window works on the caller's bytes; writing them
// back is the caller's business.

#include <QByteArray>
#include <QDialog>
#include <QImage>

class QLabel;
class QPushButton;
class QTabWidget;
class QToolButton;
class TField;
class TzqMemo;

// A file name from a file dialog (save: any name, else an existing file); empty when none was
// chosen.
QString AskFileName(QWidget* parent, const QString& caption, const QStringList& filters, bool save,
                    const QString& initial = {});

// The bytes as lines of 16 two-digit hexadecimal values separated by blanks; the last line is
// the first one shorter than 16 values (empty when the length is a multiple of 16).
QString LobHexDump(const QByteArray& bytes);
// Text of a LOB value: UTF-16 big-endian for the LONG of old servers, else little-endian; no
// byte-order mark either way.
QString LobText(const QByteArray& bytes, bool isLong);
QByteArray LobBytes(const QString& text, bool isLong);

class TfrmLob : public QDialog {
    Q_OBJECT
public:
    // Shows field's value; true after OK with value holding the new bytes and changed telling
    // whether they differ from the old ones.
    static bool ShowWindow(TField* AField, QByteArray& value, bool ReadOnly, bool IsLong, bool* changed = nullptr);

    QTabWidget* pagData;
    QWidget* tabText;
    QWidget* tabBinary;
    QWidget* tabBMPImage;
    QWidget* tabJpegImage;
    QWidget* tabOther;
    TzqMemo* txtData;
    TzqMemo* txtBinary;
    QLabel* imgBmp;
    QLabel* imgJpeg;
    QToolButton* btnEditCopy;
    QToolButton* btnEditPaste;
    QPushButton* btnSaveToFile;
    QPushButton* btnLoadFromFile;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    void ChoosePage();
    void ShowValue();
    void btnSaveToFileClick();
    void btnLoadFromFileClick();
    void btnEditCopyClick();
    void btnEditPasteClick();
    const QByteArray& Value() const { return FStream; }

private:
    TfrmLob(QWidget* owner, TField* field, bool isLong);
    void SetPageShown(QWidget* page, bool shown);
    void PageChanged();
    // The text page's edit into the value.
    void StoreText();
    void LoadFormSettings();
    void SaveFormSettings();

    TField* FField;
    bool FIsLong;
    QByteArray FStream;
    QImage FBMP;
    QWidget* FShownPage = nullptr;
    bool FTextEdited = false;
    bool FLoading = false;
};
