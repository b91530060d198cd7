// The route sheet report (TfPRQRLDR2, hidden): one block per auxiliary route
// of the ranges its parameters hold, the route's line, its internal and
// external operations, its components, its document's margin lines and a
// footer of prices, each band's columns laid out at every run from the
// sections of the print format chosen. Its five print tables live as long as
// the form. The auxiliary routes listing sets the parameters, makes one per
// run and previews or prints it.
#pragma once

#include "HojaRutaAuxiliar.h"

#include <platform/report/QRBuilder.h>
#include <platform/ui/TForm.h>

#include <vector>

namespace qvn {

class TQVNTable;

// The report's parameters: set by the caller before creating the form, they
// keep their values until the next caller's.
extern THojaRutaParametros HojaRutaParametros;

class TfPRQRLDR2 : public TForm
{
    QVN_PUBLISHED
public:
    // A section holds at most this many columns; further ones are left out.
    static constexpr int MaxCampos = 201;

    explicit TfPRQRLDR2(TComponent *AOwner);
    ~TfPRQRLDR2() override;

    void FormCreate(TComponent *Sender);
    void QuickReportBeforePrint(TQuickRep *Sender, bool &PrintReport);
    void QuickReportPreview(TQuickRep *Sender);
    void BandaDetalleBeforePrint(TQRCustomBand *Sender, bool &PrintBand);

    TQuickRep *QuickReport = nullptr;
    TQVNTable *TemporalRutaAux = nullptr, *TemporalOperaciones = nullptr, *TemporalComponentes = nullptr,
              *TemporalMargenes = nullptr, *TemporalPieRutaAux = nullptr;
    TQRBand *PageHeader = nullptr, *BandaDetalle = nullptr, *BandaPieGrupoRutaAux = nullptr, *PageFooter = nullptr;
    TQRLabel *TituloNombreEmpresa = nullptr, *TituloNombreLicencia = nullptr;
    TQRImage *TituloLogotipoEmpresa = nullptr;
    TQRSysData *QRTitulo = nullptr;
    // The ranges and options of this form are listed under the first page's
    // header when the company lists them ("ListarRestricciones" "SI"); the
    // auxiliary routes listing gives its own.
    TForm *FormularioRangos = nullptr;
    TQRMemo *MemoRestriccionesListado = nullptr;
    TQRGroup *BandaGrupoRutaAux = nullptr;
    TQRSubDetail *BandaDetalleOperacionesInternas = nullptr, *BandaDetalleOperacionesExternas = nullptr,
                 *BandaDetalleComponentes = nullptr, *BandaDetalleMargenes = nullptr;
    TQRChildBand *BandaHijaPieGrupoRutaAux = nullptr;

    // One section of the format: its table, the band of its titles and the
    // band of its values, and the labels of its columns.
    struct TSeccion
    {
        // Etiquetas: the stem of the names of its labels.
        QString Cabecera, Etiquetas;
        TQVNTable *Tabla;
        TQRCustomBand *Titulos, *Datos;
        QStringList Instrucciones, Campos;
        std::vector<TQRLabel *> LBTitulos, LBDatos;
    };
    std::vector<TSeccion> Secciones;

private:
    // The page header as designed: the restrictions of a run push its labels down from there.
    double AlturaCabecera = 0, ArribaTitulo = 0;
    void DisponerSeccion(TSeccion &Seccion);
    // Tabla restricted to the first Claves keys of the route printed (and the kind of operation, when given).
    void RestringirARuta(TQVNTable &Tabla, int Claves, const QString &TipoOperacion);
    // The values of the current row of the section's table in its labels.
    void RellenarSeccion(TSeccion &Seccion);
};

} // namespace qvn
