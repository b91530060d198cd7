// The promotions (fPEDIPROM, PROMCION) the order module applies: a new one
// is "Lineal", "Activa", "NoAcumulable" in the base currency from today, of
// origin "ERP"; its customer and article filters are edited as Key=Value
// lines over the analysis-group categories of the customers' and articles'
// profiles. A promotion of origin "BackOffice" is only looked at here: its
// net-price mark and its deletion aside, nothing of it changes.
#pragma once

#include <genew/maestros/FormMaestro.h>

namespace qvn {

class TfPEDIPROM : public TFormMaestro
{
public:
    TfPEDIPROM(TComponent *AOwner, TDeclaracionMaestro Declaracion);

    TSpeedButton *pbEditar_FiltroObjetivos = nullptr, *pbEditar_FiltroObjetos = nullptr;

    void pbEditar_FiltroObjetivosClick(TComponent *Sender);
    void pbEditar_FiltroObjetosClick(TComponent *Sender);
    void Table1CalcFields(TDataSet *DataSet);
    // The origin lock: read-only fields and inert buttons for "BackOffice".
    void DataSource1DataChangePromocion(TDataSource *Sender, TField *Field);
    bool EsBackOffice() const;

protected:
    void ComprobarRegistro() override;
    void BuscarDatosEdit(TComponent *Sender) override;

private:
    // The gift article and the person responsible: false once told why.
    bool ArticuloRegaloValido();
    bool ResponsableValido();
    void EditarFiltro(const QString &Campo, const QString &Perfil, const QString &Prefijo);
};

// A filter's template: "Codigo=", then a key per category (Prefijo + category).
QString PlantillaFiltroPromocion(const QString &Prefijo, const QStringList &Categorias);
// The filter stored: the edited lines that hold a value, then the lines of
// the previous text whose key the template no longer offers (a category
// taken out of the profile keeps its condition); no final line break.
QString ComponerFiltroPromocion(const QString &Editado, const QString &Anterior, const QString &Plantilla);

} // namespace qvn
