// What the sales document listings ("Listado de Facturas", "Listado de
// Albaranes") share on the listing base: the print-format box with the codes
// behind it, the from-to rows of their ranges, the dates of the current year,
// a caller's preset ranges, and a run that has the print engine's two tables
// filled and printed.
#pragma once

#include <genew/listados/FormListado.h>

#include <QDate>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace qvn {

class TCajaFormatoImpreso;
class TEdit;
class TfGENELIMP;

class TFormListadoDocumento : public TFormListado
{
    QVN_PUBLISHED
public:
    TFormListadoDocumento(TComponent *AOwner, const QString &Nombre);
    ~TFormListadoDocumento() override;

    // The format code chosen; empty when none is offered.
    QString FormatoElegido() const;

    TCajaFormatoImpreso *EditFormatoImpreso = nullptr;

protected:
    struct TRangoListado
    {
        const char *Nombre; // "Factura": LabelFactura, DesdeFactura, HastaFactura
        const char *Titulo;
        TEdit **Desde;
        TEdit **Hasta;
        int Longitud;
    };
    // "Formato del Impreso" and its box across Ancho, then the titles "Desde"
    // and "Hasta" and a row per range under them; the top of what follows.
    int CrearRangos(QWidget *Padre, int Ancho, std::initializer_list<TRangoListado> Rangos);
    // The formats of Tipo, else of the standard types; Preseleccionado when offered, else the first.
    void CargarFormatos(const QString &Tipo, const QStringList &TiposEstandar, const QString &Preseleccionado);

    // The first three ranges (document, customer, date) as a caller preset
    // them when either document number is nonzero; the dates otherwise span
    // the current year. True when the preset was taken.
    bool PonerRangos(qint64 DesdeDocumento, qint64 HastaDocumento, qint64 DesdeCliente, qint64 HastaCliente,
                     const QDate &DesdeFecha, const QDate &HastaFecha);

    // The print engine with its two tables made from the structure texts,
    // the lines a detail of the header by Clave; null when they cannot be made.
    std::unique_ptr<TfGENELIMP> MotorImpresion(const QString &EstructuraCabecera, const QString &EstructuraLineas,
                                               const QString &Clave, const QString &Impresora);
    // Rellenar fills the engine's tables; a failed statement is shown and
    // nothing printed, nor after the user's cancel.
    static void Imprimir(TfGENELIMP &Motor, const std::function<void()> &Rellenar);

private:
    std::vector<std::pair<TEdit *, TEdit *>> FRangos;
};

} // namespace qvn
