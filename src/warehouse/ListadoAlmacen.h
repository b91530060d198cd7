// What the warehouse's document listings share on the listing base: the
// "Formato del Impreso" box over the print formats of one kind, read from the
// table Impreso (the first chosen), "Visualización Previa", the "&Listar"
// button, and a run that hands the print engine its parameters, the tables it
// prints from and where the print goes (ImpresoraIncondicional: empty for the format's printer, a
// printer name, or "PDF:" + a file path).
#pragma once

#include <genew/listados/FormListado.h>

#include <memory>

namespace qvn {

class TCajaFormatoImpreso;
class TCheckBox;
class TEdit;
class TPanel;
class TQVNTable;
class TfGENELIMP;

class TFormListadoAlmacen : public TFormListado
{
    QVN_PUBLISHED
public:
    // The box of the formats of TipoDocumento on the panel of parameters.
    TFormListadoAlmacen(TComponent *AOwner, const QString &Nombre, const QString &TipoDocumento);

    virtual void pbListarClick(TComponent *Sender) = 0;

    TQVNTable *Impreso = nullptr;
    TCajaFormatoImpreso *EditFormatoImpreso = nullptr;
    TCheckBox *VisualizacionPrevia = nullptr;
    TButton *pbListar = nullptr;
    TPanel *PanelParametros = nullptr;

protected:
    // The formats offered, the first chosen (after the standard opening of the form's tables).
    void CargarFormatos();
    // The kind of the formats offered by the next CargarFormatos (a form that offers two kinds).
    void SetTipoDocumento(const QString &Tipo) { tipoDocumento_ = Tipo; }
    // The code of the format chosen; without one, the warning and "".
    QString FormatoDefinido() const;
    // The print engine with the header table (and the lines one, when
    // EstructuraLineas is not empty) made; null when they could not be made.
    std::unique_ptr<TfGENELIMP> MotorImpresion(const QString &Formato, const QString &EstructuraCabecera,
                                               const QString &EstructuraLineas);
    // A caption and an edit (at most Longitud characters, holding Texto) of the parameters panel.
    void EtiquetaParametro(const char *Nombre, const char *Texto, TBounds Limites);
    TEdit *EditParametro(const char *Nombre, TBounds Limites, int Longitud, const QString &Texto);
    // Row Y of the parameters panel holds "Visualización Previa".
    void ColocarVisualizacionPrevia(int Y);

private:
    QString tipoDocumento_;
};

} // namespace qvn
