#include "QVNDataSource.h"

#include "QVNComponents.h"
#include "QVNTable.h"

#include <utility>

namespace qvn {

namespace {

// Told by the class records, a few pointer steps: every data change walks all
// the form's components, and a cast tried on each control cost far more.
bool EsTabla(const TComponent &Componente)
{
    const TMetaClass *tabla = &TQVNTable::StaticMetaClass();
    for (const TMetaClass *clase = &Componente.MetaClass(); clase; clase = clase->Parent())
        if (clase == tabla)
            return true;
    return false;
}

} // namespace

const TMetaClass &TQVNDataSource::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TQVNDataSource"), &TDataSource::StaticMetaClass());
    return meta;
}

TQVNDataSource::TQVNDataSource(TComponent *AOwner) : TDataSource(AOwner)
{
    TDataSource::SetOnDataChange([this](TDataSource *, TField *campo) { DataChange(campo); });
    TDataSource::SetOnStateChange([this](TComponent *) { StateChange(); });
    avisoEdicion_.SetDataSource(this);
}

void TQVNDataSource::DataChange(TField *Field)
{
    ActualizarDetalles(nullptr, Field, std::exchange(avisoEdicion_.Iniciada, false));
    if (FOldDataChangeEvent)
        FOldDataChangeEvent(this, Field);
}

void TQVNDataSource::StateChange()
{
    if (AplicandoSetRange || !FOldStateChangeEvent)
        return;
    try {
        FOldStateChangeEvent(this);
    } catch (const std::exception &) {
    }
}

void TQVNDataSource::actualizarTableDetail(TQVNTable *TableDetail)
{
    ActualizarDetalles(TableDetail, nullptr);
}

void TQVNDataSource::ActualizarDetalles(TQVNTable *unico, TField *campo, bool InicioEdicion)
{
    if (AsignandoDisplayWidth)
        return;
    auto *propia = dynamic_cast<TQVNTable *>(DataSet());
    if (propia)
        propia->SetMyDataSource(this);
    std::vector<TQVNTable *> detalles;
    if (unico) {
        if (unico->MasterSource() == this)
            detalles.push_back(unico);
    } else if (Owner()) {
        for (int i = 0; i < Owner()->ComponentCount(); ++i) {
            TComponent *componente = Owner()->Components(i);
            auto *tabla = EsTabla(*componente) ? dynamic_cast<TQVNTable *>(componente) : nullptr;
            if (!tabla)
                continue;
            if (tabla->MasterSource() == this)
                detalles.push_back(tabla);
            else if (tabla != propia && tabla->MyDataSource() == this)
                tabla->SetMyDataSource(nullptr);
        }
    }
    if (fMyGrid)
        fMyGrid->SetScrollPosicion();
    for (TQVNTable *detalle : detalles) {
        const QStringList nombres =
            detalle->MasterFields().isEmpty() ? QStringList() : detalle->MasterFields().split(u';');
        if (nombres.isEmpty())
            continue;
        if (campo && !nombres.contains(campo->FieldName()))
            continue;
        detalle->AplicandoMasterDetail = true;
        try {
            if (nombres.size() > 6) {
                MostrarMensajeComponentes(QStringLiteral("Error en el evento OnDataChange de ") + Name() +
                                          QStringLiteral(". Número de campos MasterFields excesivo (>6) en ") +
                                          detalle->Name());
            } else {
                QVariantList valores;
                for (const QString &nombre : nombres)
                    valores.append(DataSet()->FieldByName(nombre)->AsString());
                // Editing the master's row changes none of its detail's rows, nor does reading it
                // again for a caller that knows them current: a detail browsing the range of that
                // row keeps what it read.
                if (!(InicioEdicion || DetallesAlDia) || detalle->State() != TDataSetState::dsBrowse ||
                    detalle->Rango() != detalle->CondicionRango(valores, valores))
                    detalle->SetRange(valores, valores);
            }
        } catch (const std::exception &e) {
            MostrarMensajeComponentes(QStringLiteral("Error en el evento OnDataChange de ") + Name() +
                                      QStringLiteral(". Error aplicando SetRange (Master/Detail) en ") +
                                      detalle->Name() + QStringLiteral("\r\n") + TextoExcepcion(e));
            MostrarMensajeComponentes(TextoExcepcion(e));
        }
        detalle->AplicandoMasterDetail = false;
    }
}

} // namespace qvn
