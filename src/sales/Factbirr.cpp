#include <sales/Factbirr.h>

#include <platform/ui/StdCtrls.h>

namespace qvn {

const TMetaClass &TfFACTBIRR::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfFACTBIRR"), &TFormIrregularidades::StaticMetaClass())
            .Method(QStringLiteral("pbActivar_OpcionesComercialClick"), &TfFACTBIRR::pbActivar_OpcionesClick)
            .Method(QStringLiteral("CorregirIrregularidadesClick"), &TfFACTBIRR::CorregirIrregularidadesClick)
            .Method(QStringLiteral("cbBuscarLineasAlbaranSinMovimientoClick"),
                    &TfFACTBIRR::cbBuscarLineasAlbaranSinMovimientoClick)
            .Method(QStringLiteral("cbBuscarMovimientosDuplicadosLineasAlbaranClick"),
                    &TfFACTBIRR::cbBuscarMovimientosDuplicadosLineasAlbaranClick);
    return meta;
}

TfFACTBIRR::TfFACTBIRR(TComponent *AOwner)
    : TFormIrregularidades(AOwner, QStringLiteral("fFACTBIRR"),
                           QStringLiteral("Búsqueda de Irregularidades de Comercial"),
                           QStringLiteral("Informe de Búsqueda de Irregularidades de Comercial"))
{
    using C = TComprobacionComercial;
    SetClientSize(420, 460);
    Grupo(QStringLiteral("Label3"), QStringLiteral("Procesos habituales"), QStringLiteral("navy"), 40);
    cbBuscarOfertasSinCabecera = Casilla(C::OfertasSinCabecera);
    cbBuscarOfertasSinLineas = Casilla(C::OfertasSinLineas);
    cbBuscarPedidosSinCabecera = Casilla(C::PedidosSinCabecera);
    cbBuscarPedidosSinLineas = Casilla(C::PedidosSinLineas);
    cbBuscarAlbaranesSinCabecera = Casilla(C::AlbaranesSinCabecera);
    cbBuscarAlbaranesSinLineas = Casilla(C::AlbaranesSinLineas);
    cbBuscarMovimientosInconexos = Casilla(C::MovimientosInconexos);
    cbBuscarFacturasSinAlbaranesAsociados = Casilla(C::FacturasSinAlbaranesAsociados);
    Grupo(QStringLiteral("Label4"), QStringLiteral("Procesos lentos (para correcciones)"), QStringLiteral("red"), 224);
    cbBuscarLineasAlbaranSinMovimiento = Casilla(C::LineasAlbaranSinMovimiento);
    cbBuscarMovimientosDuplicadosLineasAlbaran = Casilla(C::MovimientosDuplicadosLineasAlbaran);

    cbBuscarLineasAlbaranSinMovimiento->SetOnClick(
        [this](TComponent *S) { cbBuscarLineasAlbaranSinMovimientoClick(S); });
    cbBuscarMovimientosDuplicadosLineasAlbaran->SetOnClick(
        [this](TComponent *S) { cbBuscarMovimientosDuplicadosLineasAlbaranClick(S); });
    CorregirIrregularidades->SetOnClick([this](TComponent *S) { CorregirIrregularidadesClick(S); });
}

TCheckBox *TfFACTBIRR::Casilla(TComprobacionComercial Comprobacion)
{
    const int Indice = static_cast<int>(Comprobacion);
    // The slow searches sit under their own label.
    const int Arriba =
        60 + 20 * Indice + (Indice >= static_cast<int>(TComprobacionComercial::LineasAlbaranSinMovimiento) ? 24 : 0);
    const TDescripcionComprobacion &D = DescripcionComprobacion(Comprobacion);
    return TFormIrregularidades::Casilla(D.Casilla, D.Caption, Arriba);
}

void TfFACTBIRR::cbBuscarLineasAlbaranSinMovimientoClick(TComponent *)
{
    // The duplicates are looked for after the missing movements are inserted.
    if (cbBuscarLineasAlbaranSinMovimiento->Checked() && !cbBuscarMovimientosDuplicadosLineasAlbaran->Checked())
        cbBuscarMovimientosDuplicadosLineasAlbaran->SetChecked(true);
}

void TfFACTBIRR::cbBuscarMovimientosDuplicadosLineasAlbaranClick(TComponent *Sender)
{
    cbBuscarLineasAlbaranSinMovimientoClick(Sender);
}

void TfFACTBIRR::CorregirIrregularidadesClick(TComponent *)
{
    if (cbBuscarLineasAlbaranSinMovimiento->Checked())
        cbBuscarLineasAlbaranSinMovimiento->SetChecked(!CorregirIrregularidades->Checked());
}

std::vector<std::pair<TCheckBox *, TComprobacionComercial>> TfFACTBIRR::Comprobaciones() const
{
    using C = TComprobacionComercial;
    return {{cbBuscarOfertasSinCabecera, C::OfertasSinCabecera},
            {cbBuscarOfertasSinLineas, C::OfertasSinLineas},
            {cbBuscarPedidosSinCabecera, C::PedidosSinCabecera},
            {cbBuscarPedidosSinLineas, C::PedidosSinLineas},
            {cbBuscarAlbaranesSinCabecera, C::AlbaranesSinCabecera},
            {cbBuscarAlbaranesSinLineas, C::AlbaranesSinLineas},
            {cbBuscarMovimientosInconexos, C::MovimientosInconexos},
            {cbBuscarFacturasSinAlbaranesAsociados, C::FacturasSinAlbaranesAsociados},
            {cbBuscarLineasAlbaranSinMovimiento, C::LineasAlbaranSinMovimiento},
            {cbBuscarMovimientosDuplicadosLineasAlbaran, C::MovimientosDuplicadosLineasAlbaran}};
}

void TfFACTBIRR::EjecutarBusquedas()
{
    for (const auto &[Caja, Comprobacion] : Comprobaciones())
        if (Caja->Checked())
            Buscar(Comprobacion);
}

void TfFACTBIRR::Buscar(TComprobacionComercial Comprobacion)
{
    TIrregularidadesComercial Busqueda(ConexionEmpresa(), FechaDesde(), CorregirIrregularidades->Checked());
    Busqueda.MostrarEstado = [this](const QString &Texto) { MostrarEstado(Texto); };
    InformeGlobal.AgregarSeccion(DescripcionComprobacion(Comprobacion).Textos.Titulo, Busqueda.Comprobar(Comprobacion));
}

void TfFACTBIRR::BuscarOfertasSinCabecera()
{
    Buscar(TComprobacionComercial::OfertasSinCabecera);
}
void TfFACTBIRR::BuscarOfertasSinLineas()
{
    Buscar(TComprobacionComercial::OfertasSinLineas);
}
void TfFACTBIRR::BuscarPedidosSinCabecera()
{
    Buscar(TComprobacionComercial::PedidosSinCabecera);
}
void TfFACTBIRR::BuscarPedidosSinLineas()
{
    Buscar(TComprobacionComercial::PedidosSinLineas);
}
void TfFACTBIRR::BuscarAlbaranesSinCabecera()
{
    Buscar(TComprobacionComercial::AlbaranesSinCabecera);
}
void TfFACTBIRR::BuscarAlbaranesSinLineas()
{
    Buscar(TComprobacionComercial::AlbaranesSinLineas);
}
void TfFACTBIRR::BuscarMovimientosInconexos()
{
    Buscar(TComprobacionComercial::MovimientosInconexos);
}
void TfFACTBIRR::BuscarFacturasSinAlbaranesAsociados()
{
    Buscar(TComprobacionComercial::FacturasSinAlbaranesAsociados);
}
void TfFACTBIRR::BuscarLineasAlbaranSinMovimiento()
{
    Buscar(TComprobacionComercial::LineasAlbaranSinMovimiento);
}
void TfFACTBIRR::BuscarMovimientosDuplicadosLineasAlbaran()
{
    Buscar(TComprobacionComercial::MovimientosDuplicadosLineasAlbaran);
}

} // namespace qvn
