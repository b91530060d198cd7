// "Introducción de Estructuras Variables" (TfPEDICOMP), modal: the component
// structure one order line is to be manufactured with, when it differs from
// its article's. The working copy starts from the rows stored for the line
// or from the structure of the article's route; the user puts another
// component, quantity, type or operation in a row's place, adds rows, or
// drops a component with quantity 0. Nothing is written until "&Grabar",
// which replaces the line's rows in one unit of work ("&Eliminar" removes
// them). The caller sets the four ...Estructura variables, makes it, shows
// it modally and frees it; its rules are in EstructuraVariable.h.
#pragma once

#include "EstructuraVariable.h"

#include <platform/ui/TForm.h>

namespace qvn {

class TButton;
class TCheckBox;
class TColumn;
class TComboBox;
class TDataSet;
class TDBEdit;
class TEdit;
class TQVNDataSource;
class TQVNDBGrid;
class TQVNTable;

// The order line whose structure is edited; the version is not used here.
extern int NumeroRegistroEstructura;
extern int LineaRegistroEstructura;
extern QString CodigoArticuloEstructura;
extern QString VersionEstructura;

class TfPEDICOMP : public TForm
{
    QVN_PUBLISHED
public:
    explicit TfPEDICOMP(TComponent *AOwner);
    ~TfPEDICOMP() override;

    void EditCodigoRutaClick(TComponent *Sender);
    void pbGrabarClick(TComponent *Sender);
    void pbRestablecerClick(TComponent *Sender);
    void pbEliminarClick(TComponent *Sender);
    void DBGrid1DblClick(TComponent *Sender);
    void VerComponentesClick(TComponent *Sender);
    // The column being left, while its row is edited; true otherwise.
    bool ValidacionDatosOK(TComponent *Sender);

    // The route chosen for the line's article.
    QString RutaElegida() const;
    // The working copy, every row whatever the view shows, by line.
    QList<estructuravariable::TComponente> Componentes();

    TComboBox *EditCodigoRuta = nullptr;
    TEdit *EditDescripcion = nullptr, *EditVersion = nullptr;
    TCheckBox *VerComponentesVariables = nullptr, *VerComponentesFijos = nullptr;
    TQVNDBGrid *DBGrid1 = nullptr;
    TDBEdit *EditDescripcionArticulo = nullptr, *EditDescripcionComponente = nullptr,
            *EditDescripcionNuevoComponente = nullptr;
    TButton *pbGrabar = nullptr, *pbCancelar = nullptr, *pbRestablecer = nullptr, *pbEliminar = nullptr;
    TQVNTable *Temporal = nullptr;
    TQVNDataSource *DSTemporal = nullptr;

    static const QString EstructuraTemporal;

private:
    void CargarEstructuraArticulo();
    void CargarComponentesPedido();
    void cargar(const QList<estructuravariable::TComponente> &Componentes);
    void mostrarRuta();
    bool editando() const;
    void TemporalNewRecord(TDataSet *DataSet);
    void TemporalCalcFields(TDataSet *DataSet);
    void DBGrid1DrawColumnCell(const QRect &Rect, int DataCol, TColumn *Column, unsigned State);

    QList<estructuravariable::TRuta> rutas_;
    bool cargando_ = false;
};

} // namespace qvn
