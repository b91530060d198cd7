// The window of a module's one parameter row (PARAPEDI, PARAALMA): pages of
// controls over Table1, "&Grabar" and "&Cancelar" at the bottom and no
// navigation. The row is created with its defaults the first time the window
// opens; saving offers the restart (ParametrosFormClose) and closing hands
// the module's open copy the new values. The rules of the row are plain
// functions, tested without a window.
#pragma once

#include <platform/ui/TForm.h>

#include <QList>
#include <QPair>
#include <QVariant>

namespace qvn {

class TDataSet;
class TDBComboBox;
class TQVNDataSource;
class TQVNTable;

using TDefectosParametros = QList<QPair<QString, QVariant>>;

// An empty parameter table gets its row IdRegistro 1 with the defaults; true
// when this call wrote it. A row another workstation stored meanwhile (its
// key clash) is read instead: no error, nothing written.
bool CrearRegistroParametros(TDataSet *Tabla, const TDefectosParametros &Defectos);

class TFormParametros : public TForm
{
    QVN_PUBLISHED
public:
    TFormParametros(TComponent *AOwner, const QString &Nombre, const QString &Caption, const QString &Tabla,
                    TDefectosParametros Defectos);

    TQVNTable *Table1 = nullptr;
    TQVNDataSource *DataSource1 = nullptr;
    TPageControl *PageControl1 = nullptr;
    TPanel *PanelControl = nullptr;
    TButton *pbGrabar = nullptr, *pbCancelar = nullptr;

    void FormCreate(TComponent *Sender);
    void pbGrabarClick(TComponent *Sender);
    void pbCancelarClick(TComponent *Sender);
    void FormClose(TComponent *Sender, TCloseAction &Action);
    void FormKeyDown(TComponent *Sender, Word &Key, TShiftState Shift);
    void FormKeyPress(TComponent *Sender, QChar &Key);
    void BuscarDatosDBEdit(TComponent *) {}

    TTabSheet *Pagina(const QString &Caption) const;
    bool Editando() const;

protected:
    // The module's open copy of the table (nullptr when the module is not running).
    virtual TDataSet *TablaModulo() const = 0;
    // After the row exists, before the window shows.
    virtual void RegistroPreparado() {}
    TTabSheet *NuevaPagina(const QString &Nombre, const QString &Caption);
    // A label and a drop-down of the field at row Fila of a column of the page.
    TDBComboBox *Lista(TTabSheet *Pagina, const QString &Campo, const QString &Titulo, int Columna, int Fila,
                       const QStringList &Valores, bool SoloValores = true);
    TLabel *Etiqueta(TTabSheet *Pagina, const QString &Campo, const QString &Titulo, int Columna, int Fila);
    static TBounds Sitio(int Columna, int Fila);

private:
    TDefectosParametros defectos_;
};

} // namespace qvn
