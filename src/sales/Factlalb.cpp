/*
 * Runs the dialog that prints delivery notes. The constructor builds the widgets, and FormCreate
 * then loads them from global parameters, so callers set those before the form is created or write
 * them by name through the properties of StaticMetaClass. pbListarClick guards and validates, and
 * Listado turns the widgets into a selection and a set of options, which a TDocumentoAlbaran uses
 * to fill the two tables of the print engine. With direct printing, FormCreate goes through that
 * same path and then closes the form. AlCerrar resets the globals, which outlive the form.
 */
#include "Factlalb.h"

#include "DocumentoAlbaran.h"

#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/dialogs/Geneprog.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/impresos/Genelimp.h>
#include <genew/listados/CajaFormatoImpreso.h>
#include <genew/listados/ParametrosListado.h>
#include <genew/modulo/BusquedaDatos.h>
#include <platform/rtl/Formatting.h>
#include <platform/ui/StdCtrls.h>
#include <warehouse/MDAlmacen.h>

#include <QEvent>
#include <memory>

namespace qvn {

namespace {

QString Fecha(const QDate &Valor)
{
    return DateToStr(TDateTime::FromQDate(Valor));
}

// A range parameter written on the open form: the field takes it, and a
// range of one note fills the print list.
TMetaClass::Writer Rango(TEdit *TfFACTLALB::*Campo, bool Nota)
{
    // The field is captured as a pointer to member because the form is known only when the
    // property is written. The cast relies on these writers being registered in this class's
    // metaclass alone.
    return [Campo, Nota](TComponent &Form, const QVariant &Valor) {
        auto &f = static_cast<TfFACTLALB &>(Form);
        // Only QDate and QDateTime values are written as dates. Anything else goes through
        // toLongLong, which gives 0 for text that is not a number, so a date property needs a date
        // value and not its text.
        const QString texto = Valor.typeId() == QMetaType::QDateTime || Valor.typeId() == QMetaType::QDate
                                  ? Fecha(Valor.toDate())
                                  : QString::number(Valor.toLongLong());
        (f.*Campo)->SetText(texto);
        // Tested after each write, so the two limits may come in either order. From 0 to
        // 999999999, writing 1234 as the lower limit changes nothing here; writing 1234 as the
        // upper one then makes the texts equal and replaces the print list with "1234".
        if (Nota && f.DesdeAlbaran->Text() == f.HastaAlbaran->Text())
            f.MemoAlbaranes->SetText(f.DesdeAlbaran->Text());
    };
}

template <class T> TMetaClass::Reader Leer(T &Parametro)
{
    // The lambda keeps a reference and is stored in a static metaclass, so Parametro must be a
    // variable that lives as long as the process, not a local or a form field.
    return [&Parametro](const TComponent &) { return QVariant::fromValue(Parametro); };
}

template <class T> TMetaClass::Writer Escribir(T &Parametro)
{
    // Ignores the form and writes the shared variable itself, so the value is seen by whatever
    // reads that global next.
    return [&Parametro](TComponent &, const QVariant &Valor) { Parametro = Valor.value<T>(); };
}

} // namespace

const TMetaClass &TfFACTLALB::StaticMetaClass()
{
    // Built once, on the first call, and chained to the base metaclass. The names are what callers
    // by name use, so renaming one breaks them without a compile error. The range properties have
    // an empty reader: they can be written but not read back.
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfFACTLALB"), &TFormListadoDocumento::StaticMetaClass())
            .Method(QStringLiteral("FormCreate"), &TfFACTLALB::FormCreate)
            .Method(QStringLiteral("pbListarClick"), &TfFACTLALB::pbListarClick)
            .Method(QStringLiteral("ListarAlbaranesValoradosClick"), &TfFACTLALB::ListarAlbaranesValoradosClick)
            .Method(QStringLiteral("MemoAlbaranesDblClick"), &TfFACTLALB::MemoAlbaranesDblClick)
            .Method(QStringLiteral("Listado"), &TfFACTLALB::Listado)
            .Property(QStringLiteral("ImpresoraListadoAlbaran"), Leer(ImpresoraListadoAlbaran),
                      Escribir(ImpresoraListadoAlbaran))
            .Property(QStringLiteral("ListadoAlbaranAduana"), Leer(ListadoAlbaranAduana),
                      [](TComponent &, const QVariant &Valor) { ListadoAlbaranAduana = VarToBool(Valor); })
            .Property(QStringLiteral("FormatoImpresoAlbaran"), Leer(FormatoImpresoAlbaran),
                      Escribir(FormatoImpresoAlbaran))
            .Property(QStringLiteral("TipoListadoAlbaran"), Leer(TipoListadoAlbaran), Escribir(TipoListadoAlbaran))
            .Property(QStringLiteral("NumeroAlbaranDesde"), {}, Rango(&TfFACTLALB::DesdeAlbaran, true))
            .Property(QStringLiteral("NumeroAlbaranHasta"), {}, Rango(&TfFACTLALB::HastaAlbaran, true))
            .Property(QStringLiteral("ClienteAlbaranDesde"), {}, Rango(&TfFACTLALB::DesdeCliente, false))
            .Property(QStringLiteral("ClienteAlbaranHasta"), {}, Rango(&TfFACTLALB::HastaCliente, false))
            .Property(QStringLiteral("FechaAlbaranDesde"), {}, Rango(&TfFACTLALB::DesdeFecha, false))
            .Property(QStringLiteral("FechaAlbaranHasta"), {}, Rango(&TfFACTLALB::HastaFecha, false));
    return meta;
}

TfFACTLALB::TfFACTLALB(TComponent *AOwner) : TFormListadoDocumento(AOwner, QStringLiteral("fFACTLALB"))
{
    SetCaption(QStringLiteral("Listado de Albaranes"));
    SetClientSize(600, 390);

    pbListar = CrearPanelControl(QStringLiteral("pbListar"), QStringLiteral("&Listar"), 420,
                                 [this](TComponent *Sender) { pbListarClick(Sender); });
    auto *panel = Add<TPanel>(this, QStringLiteral("PanelParametros"), TAlign::alClient);

    const auto etiqueta = [&](const QString &Nombre, const QString &Texto, TBounds Limites) {
        Add<TLabel>(panel, Nombre, Limites, [&](TLabel &l) { l.SetCaption(Texto); });
    };
    // Boxes made through this helper start ticked. VisualizacionPrevia is added without it and so
    // gets no tick here.
    const auto casilla = [&](const QString &Nombre, const QString &Texto, TBounds Limites) {
        return Add<TCheckBox>(panel, Nombre, Limites, [&](TCheckBox &c) {
            c.SetCaption(Texto);
            c.SetChecked(true);
        });
    };
    // CrearRangos receives the addresses of the field pointers, so DesdeAlbaran and the others can
    // be used only after this call. The returned height places the copies row below the ranges.
    const int y = CrearRangos(panel, 430,
                              {
                                  {"Albaran", "Albarán", &DesdeAlbaran, &HastaAlbaran, 9},
                                  {"Cliente", "Cliente", &DesdeCliente, &HastaCliente, 9},
                                  {"Fecha", "Fecha", &DesdeFecha, &HastaFecha, 10},
                              });
    DesdeAlbaran->SetText(QStringLiteral("0"));
    HastaAlbaran->SetText(QStringLiteral("999999999"));
    DesdeCliente->SetText(QStringLiteral("0"));
    HastaCliente->SetText(QStringLiteral("999999999"));
    etiqueta(QStringLiteral("LabelNumeroCopias"), QStringLiteral("Número Copias"), {8, y + 4, 140, 17});
    // The drop-down style lets the user type a number, while the list offers only "Por Cliente";
    // ValidacionParametrosOK accepts that exact text or an integer.
    NumeroCopias = Add<TComboBox>(panel, QStringLiteral("NumeroCopias"), {150, y, 190, 23}, [](TComboBox &c) {
        c.SetStyle(TComboBoxStyle::csDropDown);
        c.SetItems({QStringLiteral("Por Cliente")});
        c.SetItemIndex(0);
    });

    ListarAlbaranesValorados = casilla(QStringLiteral("ListarAlbaranesValorados"),
                                       QStringLiteral("Listar Albaranes Valorados"), {8, 176, 340, 17});
    ListarAlbaranesValoradosDependiendoCliente =
        casilla(QStringLiteral("ListarAlbaranesValoradosDependiendoCliente"),
                QStringLiteral("Listar Albaranes Valorados dependiendo del Cliente"), {24, 196, 340, 17});
    AgruparArticulosConDistintoLote =
        casilla(QStringLiteral("AgruparArticulosConDistintoLote"),
                QStringLiteral("Agrupar los Números de Lote de las líneas"), {8, 220, 340, 17});
    ListarAlbaranesFacturados = casilla(QStringLiteral("ListarAlbaranesFacturados"),
                                        QStringLiteral("Listar Albaranes Facturados"), {8, 244, 340, 17});
    ListarAlbaranesNoFacturados = casilla(QStringLiteral("ListarAlbaranesNoFacturados"),
                                          QStringLiteral("Listar Albaranes No Facturados"), {8, 264, 340, 17});
    VisualizacionPrevia = Add<TCheckBox>(panel, QStringLiteral("VisualizacionPrevia"), {8, 296, 340, 17},
                                         [](TCheckBox &c) { c.SetCaption(QStringLiteral("Visualización Previa")); });
    // Connected once both boxes exist, because the handler writes to the dependent one.
    ListarAlbaranesValorados->SetOnClick([this](TComponent *Sender) { ListarAlbaranesValoradosClick(Sender); });

    etiqueta(QStringLiteral("LabelMemoAlbaranes"), QStringLiteral("Lista de Impresión"), {370, 38, 210, 17});
    MemoAlbaranes = Add<TMemo>(panel, QStringLiteral("MemoAlbaranes"), {370, 58, 210, 255}, [](TMemo &m) {
        m.setToolTip(QStringLiteral("Seleccione los albaranes a listar (doble click)"));
    });
    // Qt delivers a scrolling text widget's mouse events to its viewport, so a filter on the memo
    // itself would not see the double click.
    MemoAlbaranes->viewport()->installEventFilter(this);

    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
}

bool TfFACTLALB::eventFilter(QObject *Objeto, QEvent *Evento)
{
    if (Objeto == MemoAlbaranes->viewport() && Evento->type() == QEvent::MouseButtonDblClick) {
        MemoAlbaranesDblClick(MemoAlbaranes);
        // Returning true ends the event here, so the memo does not also select the word under the
        // pointer.
        return true;
    }
    return TFormListado::eventFilter(Objeto, Evento);
}

void TfFACTLALB::FormCreate(TComponent *)
{
    ServiciosFormularios().ConfigurarForm(*this, {});

    CargarFormatos(TipoListadoAlbaran, {QStringLiteral("Albaran"), QStringLiteral("Albaran E-Mail")},
                   FormatoImpresoAlbaran);
    // A true result puts the two note numbers back to 0 at once; the customer and date parameters
    // are left alone at this point.
    if (PonerRangos(NumeroAlbaranDesde, NumeroAlbaranHasta, ClienteAlbaranDesde, ClienteAlbaranHasta, FechaAlbaranDesde,
                    FechaAlbaranHasta)) {
        NumeroAlbaranDesde = 0;
        NumeroAlbaranHasta = 0;
    }
    // Has to follow PonerRangos, since it compares the field texts: a range from 1234 to 1234
    // starts the print list with "1234".
    if (DesdeAlbaran->Text() == HastaAlbaran->Text())
        MemoAlbaranes->SetText(DesdeAlbaran->Text());

    // Without a warehouse module the answer is false, and the box ends up unticked and disabled.
    // This replaces the tick given by the constructor.
    const bool lotes = MDAlmacen && MDAlmacen->ControlNumeroLote();
    AgruparArticulosConDistintoLote->SetChecked(lotes);
    AgruparArticulosConDistintoLote->SetEnabled(lotes);

    if (ListadoMinimizado == 1)
        SetWindowState(TWindowState::wsMinimized);
    // These overrides come after CargarFormatos and before the direct print, which reads the
    // format and the copies from the widgets. Empty text and 0 mean that no override was given.
    if (!FormatoImpresoListado.isEmpty())
        EditFormatoImpreso->Elegir(FormatoImpresoListado);
    if (NumeroCopiasListado != 0)
        NumeroCopias->SetText(QString::number(NumeroCopiasListado));
    // Must stay after all the settings above, because the whole print job runs inside this call.
    // The preview is unticked first, as Listado reads that box.
    if (ImpresionDirectaListado) {
        VisualizacionPrevia->SetChecked(false);
        pbListarClick(this);
        Close();
    }
    // Cleared only after the direct print, which hands this text to MotorImpresion. On a form that
    // stays open, a caller can set it again by name before printing.
    ImpresoraListadoAlbaran.clear();
}

void TfFACTLALB::ListarAlbaranesValoradosClick(TComponent *)
{
    const bool valorados = ListarAlbaranesValorados->Checked();
    // Unticking the main box clears and disables the dependent one; ticking it again only enables
    // it, so the earlier tick is not restored.
    ListarAlbaranesValoradosDependiendoCliente->SetEnabled(valorados);
    if (!valorados)
        ListarAlbaranesValoradosDependiendoCliente->SetChecked(false);
}

void TfFACTLALB::MemoAlbaranesDblClick(TComponent *)
{
    IBusquedaDatos *busqueda = BusquedaDatos();
    if (!busqueda)
        return;
    const QVariant elegido = busqueda->BuscarDato(QStringLiteral("ALBARAN"), 0, {});
    const QString numero = elegido.toString().trimmed();
    // A null or blank answer means nothing was chosen, and the list stays as it was.
    if (elegido.isNull() || numero.isEmpty())
        return;
    const QString lista = MemoAlbaranes->Text();
    // One note per line: with "1001" in the list, choosing 1002 gives "1001", a line break and
    // "1002". Repeated numbers are not filtered here.
    MemoAlbaranes->SetText(lista.isEmpty() ? numero : lista + QStringLiteral("\r\n") + numero);
}

bool TfFACTLALB::ValidacionParametrosOK()
{
    // A missing format is remembered instead of returning, so the number and date checks still
    // run. Those stop at the first field that fails.
    bool ok = true;
    if (FormatoElegido().isEmpty()) {
        MensajeAviso(QStringLiteral("¡Debe definir el Formato del Impreso!"));
        ok = false;
    }
    const std::pair<TEdit *, const char *> enteros[] = {
        {DesdeAlbaran, "Desde Albaran"},
        {HastaAlbaran, "Hasta Albaran"},
        {DesdeCliente, "Desde Cliente"},
        {HastaCliente, "Hasta Cliente"},
    };
    for (const auto &[edit, titulo] : enteros)
        if (!EsEnteroValido(edit->Text(), QString::fromUtf8(titulo)))
            return false;
    if (NumeroCopias->Text() != u"Por Cliente" &&
        !EsEnteroValido(NumeroCopias->Text(), QStringLiteral("Número Copias")))
        return false;
    // ok comes last so that the dates are checked even when the format is missing.
    return EsFechaValida(DesdeFecha->Text(), QStringLiteral("Desde Fecha")) &&
           EsFechaValida(HastaFecha->Text(), QStringLiteral("Hasta Fecha")) && ok;
}

TSeleccionAlbaranes TfFACTLALB::Seleccion() const
{
    TSeleccionAlbaranes s;
    s.ListaImpresion = MemoAlbaranes->Text();
    s.DesdeAlbaran = DesdeAlbaran->Text();
    s.HastaAlbaran = HastaAlbaran->Text();
    s.DesdeCliente = DesdeCliente->Text();
    s.HastaCliente = HastaCliente->Text();
    s.DesdeFecha = DesdeFecha->Text();
    s.HastaFecha = HastaFecha->Text();
    return s;
}

TOpcionesDocumentoAlbaran TfFACTLALB::OpcionesDocumento() const
{
    TOpcionesDocumentoAlbaran o;
    o.NumeroCopias = NumeroCopias->Text();
    o.Valorados = ListarAlbaranesValorados->Checked();
    o.ValoradosDependiendoCliente = ListarAlbaranesValoradosDependiendoCliente->Checked();
    o.AgruparArticulosConDistintoLote = AgruparArticulosConDistintoLote->Checked();
    o.Facturados = ListarAlbaranesFacturados->Checked();
    o.NoFacturados = ListarAlbaranesNoFacturados->Checked();
    o.Aduana = ListadoAlbaranAduana;
    // A case-sensitive prefix test on the same text that Listado passes to MotorImpresion as the
    // printer.
    o.SalidaPDF = ImpresoraListadoAlbaran.startsWith(u"PDF");
    return o;
}

void TfFACTLALB::pbListarClick(TComponent *)
{
    if (Listando() || !ValidacionParametrosOK())
        return;
    // Must be a named variable: it lives until the function ends, covering all of Listado and its
    // early return.
    const TListadoEnCurso enCurso(*this, QStringLiteral("Creando informe..."));
    Listado();
}

// Does no validation or busy check of its own; pbListarClick does both, so a caller using the
// registered name needs valid fields first.
void TfFACTLALB::Listado()
{
    VisualizacionPreviaImpreso = VisualizacionPrevia->Checked();
    qvn::FormatoImpreso = FormatoElegido();
    ImpresionDirectaImpreso = ImpresionDirectaListado;
    const std::unique_ptr<TfGENELIMP> motor = MotorImpresion(EstructuraCabeceraAlbaran(), EstructuraLineasAlbaran(),
                                                             QStringLiteral("NumeroAlbaran"), ImpresoraListadoAlbaran);
    if (!motor)
        return;
    // Declared after motor because it works on the engine's tables; being destroyed in reverse
    // order, it goes before them.
    TDocumentoAlbaran documento(*motor->Temporal, *motor->LTemporal, OpcionesDocumento());
    documento.Cancelado = [] { return ListadoCancelado; };
    // The filling is passed as a function, so the widgets are read by Seleccion when Imprimir runs
    // it. The captures are references to locals, valid only during this call.
    Imprimir(*motor, [&] { documento.RellenarCabeceraAlbaranes(documento.SeleccionarAlbaranes(Seleccion())); });
}

void TfFACTLALB::AlCerrar()
{
    InicializaParametrosListado();
    InicializaParametrosListadoAlbaranes();
}

} // namespace qvn
