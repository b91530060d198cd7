// The data module's shared dialogs (PrintDialog1, OpenDialog1, SaveDialog1,
// FontDialog1, PrinterSetupDialog1, ColorDialog1): what a form sets before
// Execute and reads after it. The
// module has no widgets: the file dialogs run the module's file routines
// (TModuloDatos::DialogosArchivo()), the printer and font dialogs the routine
// in their Mostrar; the shell installs the real dialogs and tests script
// these routines. Until one is installed a dialog answers "cancelled".
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <functional>

namespace qvn {

class TPrintDialog
{
public:
    // Offered: printing to a file and a page range.
    bool OpcionImprimirAArchivo = true;
    bool OpcionPaginas = true;
    int MinPage = 1;
    int MaxPage = 9999;
    // Answers: the chosen printer (it becomes the current printer), copies, pages, printing to a file.
    QString PrinterName;
    int Copies = 1;
    int FromPage = 0; // 0: every page
    int ToPage = 0;
    bool PrintToFile = false;

    // False when the user cancels.
    bool Execute();
    inline static std::function<bool(TPrintDialog &Dialogo)> Mostrar;
};

class TFileDialog
{
public:
    enum class TTipo
    {
        Abrir,
        Guardar
    };
    explicit TFileDialog(TTipo Tipo, QString Titulo = {});

    TTipo Tipo;
    QString Title;
    QString FileName;
    // "Texto|*.EXT|Texto|*.EXT"; callers that change it put the previous one back.
    QString Filter;
    int FilterIndex = 1;

    // True with FileName the chosen file; false when cancelled (FileName unchanged).
    bool Execute();
    static const QString FiltroTexto; // "Archivos de Texto (*.TXT)|*.TXT|Todos los Archivos (*.*)|*.*"
};

class TFontDialog
{
public:
    QFont Font;
    // True with Font the chosen font.
    bool Execute();
    inline static std::function<bool(TFontDialog &Dialogo)> Mostrar;
};

// The printer set-up: the printer and the orientation, nothing printed.
class TPrinterSetupDialog
{
public:
    QString PrinterName;
    bool Apaisado = false;
    // True with the chosen printer (it becomes the current printer) and orientation.
    bool Execute();
    inline static std::function<bool(TPrinterSetupDialog &Dialogo)> Mostrar;
};

class TColorDialog
{
public:
    QColor Color = Qt::black;
    // True with Color the chosen colour.
    bool Execute();
    inline static std::function<bool(TColorDialog &Dialogo)> Mostrar;
};

} // namespace qvn
