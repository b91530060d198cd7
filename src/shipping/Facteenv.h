// "Etiquetas de Envío" (registered as "fFACTEENV"): one delivery note with its
// lines, where the user sets how many packages each line ships in; after each
// line the note's package count becomes the sum over its lines. From it the
// note's shipping labels are listed ("fFACTLEEN"). The note form sets
// NumeroAlbaranEtiquetasEnvio before opening it.
#pragma once

#include <platform/rtl/Decimal.h>
#include <platform/ui/TForm.h>

namespace qvn {

class TButton;
class TDataSet;
class TDBEdit;
class TEdit;
class TLabel;
class TQVNDataSource;
class TQVNDBGrid;
class TQVNTable;

class TfFACTEENV : public TForm
{
    QVN_PUBLISHED
public:
    explicit TfFACTEENV(TComponent *AOwner);
    ~TfFACTEENV() override;

    void FormCreate(TComponent *Sender);
    void FormClose(TComponent *Sender, TCloseAction &Action);
    void pbAplicarClick(TComponent *Sender);
    void pbSalirClick(TComponent *Sender);
    void pbImprimir_EtiquetasClick(TComponent *Sender);
    void EditNumeroBultosExit(TComponent *Sender);
    void LAlbaranAfterPost(TDataSet *DataSet);

    TQVNTable *Albaran = nullptr, *LAlbaran = nullptr;
    TQVNDataSource *DataSource1 = nullptr, *DataSource2 = nullptr;
    TEdit *EditNumeroAlbaran = nullptr;
    TDBEdit *EditNumeroBultos = nullptr;
    TQVNDBGrid *DBGrid1 = nullptr;
    TLabel *EditTotalCantidad = nullptr, *EditTotalBultos = nullptr;
    TButton *pbAplicar = nullptr, *pbImprimir_Etiquetas = nullptr, *pbSalir = nullptr;
    // The last sum of the lines' packages.
    Decimal SumaBultosLineas;

private:
    void MostrarAlbaran();
    void CalcularTotales();
    bool ParametrosCorrectos();
    // The header's package count set and posted; false once told why.
    bool GrabarBultos(const Decimal &Bultos);
};

} // namespace qvn
