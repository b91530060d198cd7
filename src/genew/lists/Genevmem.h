// The memo field viewer and editor ("Visor de Campos de Texto"): a memo bound
// to one field of any dataset, viewed read-only (VisorCampoTexto) or edited in
// place (VisualizarAsignarCampoTexto, which returns the text). A caller may
// set DatosBusquedaMemo ("TABLA;indice[;campos]") before an edit: a double
// click on the memo then searches a record and appends its key (or the first
// of those fields) on a new line. Closing drops the memo's trailing empty
// lines. One instance (fGENEVMEM) lives for the run and is bound only while
// a procedure runs.
#pragma once

#include <platform/ui/TForm.h>

namespace qvn {

class TDataSet;
class TDBGrid;
class TDBMemo;
class TQVNDataSource;

class TfGENEVMEM : public TForm
{
    QVN_PUBLISHED
public:
    explicit TfGENEVMEM(TComponent *AOwner);
    ~TfGENEVMEM() override;

    void FormShow(TComponent *Sender);
    void FormClose(TComponent *Sender, TCloseAction &Action);
    void FormKeyDown(TComponent *Sender, Word &Key, TShiftState Shift);
    void BuscarDatosDBEdit(TComponent *Sender);

    TPanel *Panel1;
    TDBMemo *DBMemo;
    TQVNDataSource *DataSource1;
    QString DatosBusquedaMemo;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;
};

extern TfGENEVMEM *fGENEVMEM;

// Edits memo field Campo of DataSet; "CursorAlFinal" in Opciones puts the
// cursor after the text; DatosBusqueda is the edit's DatosBusquedaMemo. The
// text the memo holds when the form closes.
QString VisualizarAsignarCampoTexto(TDataSet *DataSet, const QString &Titulo, const QString &Campo,
                                    const QString &Opciones = {}, const QString &DatosBusqueda = {});
// Shows memo field Campo of DataSet read-only.
void VisorCampoTexto(TDataSet *DataSet, const QString &Titulo, const QString &Campo);
// A document's lines grid: its "DescripcionAmpliada" column gets the "..."
// button, which edits the line's extended description in the viewer titled
// "Artículo " + article + " - Descripción Ampliada" (nothing when the line
// cannot be edited); the cell itself is not typed into.
void BotonDescripcionAmpliada(TDBGrid &Rejilla);

} // namespace qvn
