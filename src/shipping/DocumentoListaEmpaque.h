// The packing-list document of the delivery notes of a range, written into
// the print engine's two tables: one header row per note (its address block,
// the names behind its codes, the customer's own print format, its totals and
// the packing list's counts) and one line per packing row, or per group of
// rows of the same article and packagings. Unless every line carries them,
// container and package data are printed only where they change. No
// widgets: the listing form ("fFACTLPAQ") hands it its options and tables.
#pragma once

#include <platform/rtl/Decimal.h>

#include <QDate>
#include <QList>
#include <QVariantMap>
#include <functional>
#include <map>

namespace qvn {

class TQVNTable;

// The listing's presets: the caller sets them before creating the form,
// which takes them when either note bound is not 0 (both set back to 0).
extern int AlbaranDesdeListaEmpaque, AlbaranHastaListaEmpaque;
extern int FacturaDesdeListaEmpaque, FacturaHastaListaEmpaque;
extern int ClienteDesdeListaEmpaque, ClienteHastaListaEmpaque;
extern QDate FechaDesdeListaEmpaque, FechaHastaListaEmpaque;

// The structure texts of the header table ("Tabla Temporal", 77 columns) and
// of the lines table ("Tabla Temporal 1", 43 columns).
const QString &EstructuraCabeceraListaEmpaque();
const QString &EstructuraLineasListaEmpaque();

// The notes of the ranges (checked as whole numbers and dates by the form), by number.
QList<QVariantMap> AlbaranesListaEmpaque(const QString &DesdeAlbaran, const QString &HastaAlbaran,
                                         const QString &DesdeCliente, const QString &HastaCliente,
                                         const QString &DesdeFecha, const QString &HastaFecha);

class TDocumentoListaEmpaque
{
public:
    // Temporal and LTemporal are open on their structure texts.
    TDocumentoListaEmpaque(TQVNTable &Temporal, TQVNTable &LTemporal, bool Agrupar, bool Lineal);

    // Polled before each note; true stops the fill (the user's cancel).
    std::function<bool()> Cancelado;

    void Rellenar(const QList<QVariantMap> &Albaranes);

private:
    struct TLineaEscrita
    {
        int Linea = 0;
        Decimal Cantidad, Precio, Dto1, Dto2, Dto3, PesoNeto, PesoBruto;
        int CantidadEnvases = 0;
    };

    void Cabecera();
    void Lineas();
    void NuevaLinea(const QVariantMap &Fila, const QVariantMap &LineaAlbaran);
    void Agregar(TLineaEscrita &Escrita, const QVariantMap &Fila);
    // Importe and PrecioNeto of a line being edited.
    void Importes(const TLineaEscrita &Escrita);
    void Totales(const QVariantMap &Fila);

    TQVNTable &Temporal;
    TQVNTable &LTemporal;
    bool agrupar_, lineal_;
    // The note being filled.
    QVariantMap albaran_;
    int numeroAlbaran_ = 0, decimales_ = 2, contador_ = 1;
    QString envaseAnterior_, contenedorAnterior_;
    std::map<QString, TLineaEscrita> escritas_;
    int totalContenedores_ = 0, totalEnvases_ = 0;
    Decimal totalCantidad_;
};

} // namespace qvn
