// The programmable listing's report: prints any open dataset as columns (or
// as cards), with a page header of logo, title and company, optional group
// bands with sums, a summary band with sums and a page footer with the page
// number and the print date. Its bands are designed once; the column labels,
// value labels, pictures and sums are made from the dataset's fields each
// time the report is generated. Callers create it, set the dataset and the
// fields below, then preview (TfGENEPREV) or print it (ImprimirQR).
#pragma once

#include <platform/report/QRBuilder.h>
#include <platform/ui/TForm.h>

#include <array>
#include <optional>

namespace qvn {

class TField;

class TfGENELPRO : public TForm
{
    QVN_PUBLISHED
public:
    static constexpr int MaxCampos = 201;
    static constexpr int TagOculto = 999;

    explicit TfGENELPRO(TComponent *AOwner);
    ~TfGENELPRO() override;

    // Print width in report pixels of the paper text ("A4", else A3) and orientation.
    static int AnchoImpresion(const QString &TamanioPagina, bool Apaisado);
    // The column title of a field name: the name itself when it holds a blank, else abbreviated.
    static QString TituloColumna(const QString &NombreCampo);
    // Card rows per column for v visible fields in N columns (enough for all of them).
    static int FilasPorColumnaFicha(int Visibles, int Columnas);

    // Set by the caller.
    bool EsFormatoFicha = false;
    int NumeroColumnasFicha = 1;
    int NumeroLineasMemoFicha = 3;
    bool SepararPorPaginas = false;
    bool TieneWordWrap = false;
    QString ColumnasConTotales;
    QString GroupExpression;
    bool ListarSoloTotales = false;
    QString FormatoColumnas;
    QString TamanioPagina;
    std::optional<TQRFont> LBFont;
    QString CamposNoVisibles;
    // The restrictions text the listing form gathered (its ranges and options);
    // printed on the first page when the general parameter ListarRestricciones is "SI".
    QString TextoRestricciones;
    // General parameters read at creation.
    QString ListarRestricciones;
    double MargenIzquierdoImpresora = 0;

    // Internal state of the last generation.
    int IXMaxCampo = -1;
    bool TieneInstruccionesListado = false;
    QStringList ListaInstrucciones;
    QStringList ListaColumnasConTotales;
    std::array<TQRLabel *, MaxCampos> LBCabecera{};
    std::array<TQRDBText *, MaxCampos> LBDetalle{};
    std::array<TQRImage *, MaxCampos> LBImagen{};
    std::array<TQRExpr *, MaxCampos> LBPieGrupo{};
    std::array<TQRExpr *, MaxCampos> LBTotales{};

    // Designed components.
    TQuickRep *QuickReport = nullptr;
    TQRBand *PageHeader = nullptr;
    TQRImage *TituloLogotipoEmpresa = nullptr;
    TQRSysData *QRTitulo = nullptr;
    TQRLabel *TituloNombreEmpresa = nullptr;
    TQRGroup *BandaCabeceraGrupo = nullptr;
    TQRShape *SeparadorCabecera = nullptr;
    TQRBand *BandaDetalle = nullptr;
    TQRShape *BordeBandaDetalle = nullptr;
    TQRBand *BandaPieGrupo = nullptr;
    TQRShape *SeparadorPieGrupo = nullptr;
    TQRBand *BandaTotales = nullptr;
    TQRShape *SeparadorTotales = nullptr;
    TQRBand *PageFooter = nullptr;
    TQRSysData *QRNumeroPagina = nullptr;
    TQRSysData *QRFechaImpreso = nullptr;
    TQRLabel *TituloNombreLicencia = nullptr;
    TQRMemo *MemoRestriccionesListado = nullptr;

    // Handlers.
    void FormCreate(TComponent *Sender);
    void QuickReportBeforePrint(TQuickRep *Sender, bool &PrintReport);
    void QuickReportPreview(TQuickRep *Sender);
    void BandaDetalleBeforePrint(TQRCustomBand *Sender, bool &PrintBand);
    void BandaCabeceraGrupoBeforePrint(TQRCustomBand *Sender, bool &PrintBand);
    void BandaPieGrupoBeforePrint(TQRCustomBand *Sender, bool &PrintBand);
    void BandaTotalesBeforePrint(TQRCustomBand *Sender, bool &PrintBand);
    void LBDetallePrint(TQRCustomLabel *Sender, QString &Value);
    void LBTotalesPrint(TQRCustomLabel *Sender, QString &Value);

    void ConstruirFormatoColumnas();
    void ConstruirFormatoFicha();

private:
    TDataSet *Datos() const { return QuickReport->DataSet(); }
    // The field shown at a visible position (Tag), or null.
    TField *IndiceCampoVisible(int Posicion) const;
    // Tags: 999 for hidden fields, else the next visible position; the count of visible fields.
    int AsignarPosiciones();
    void LiberarControles();
    void AjustarPagina();
    int Peso(int IndiceCampo) const;
    TQRFont FuenteEtiquetas() const;
    int PosicionDeNombre(const QString &Nombre, const QString &Prefijo) const;
    void AplicarSumas(std::array<TQRExpr *, MaxCampos> &Sumas);

    int FAncho = 750;
    std::vector<TQRLabel *> FCabeceraGrupo;
};

} // namespace qvn
