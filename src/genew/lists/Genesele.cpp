#include "Genesele.h"

#include <genew/dialogs/ServiciosFormularios.h>

namespace qvn {

TGeometriaDialogo GeometriaSeleccion;

const TMetaClass &TfGENESELE::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfGENESELE"), &TForm::StaticMetaClass())
            .Method(QStringLiteral("FormCreate"), &TfGENESELE::FormCreate)
            .Method(QStringLiteral("FormShow"), &TfGENESELE::FormShow)
            .Method(QStringLiteral("ListBox1DblClick"), &TfGENESELE::ListBox1DblClick)
            .Method(QStringLiteral("Seleccionartodo1Click"), &TfGENESELE::Seleccionartodo1Click)
            .Method(QStringLiteral("Deseleccionartodo1Click"), &TfGENESELE::Deseleccionartodo1Click)
            .Method(QStringLiteral("Invertirlaseleccion1Click"), &TfGENESELE::Invertirlaseleccion1Click)
            .Method(QStringLiteral("Restaurarlaseleccioninicial1Click"),
                    &TfGENESELE::Restaurarlaseleccioninicial1Click);
    return meta;
}

TfGENESELE::TfGENESELE(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fGENESELE"))
{
    SetCaption(QStringLiteral("Selección de Opciones"));
    SetClientSize(249, 262);
    SetKeyPreview(true);
    SetPosition(TPosition::poMainFormCenter);
    MainMenu1 = Add<TMainMenu>(this, QStringLiteral("MainMenu1"), TAlign::alTop);
    auto item = [this](const QString &Nombre, const QString &Caption, void (TfGENESELE::*Manejador)(TComponent *)) {
        auto *m = Add<TMenuItem>(Nombre);
        m->SetCaption(Caption);
        if (Manejador)
            m->SetOnClick([this, Manejador](TComponent *Sender) { (this->*Manejador)(Sender); });
        return m;
    };
    Opciones1 = item(QStringLiteral("Opciones1"), QStringLiteral("Opciones"), nullptr);
    MainMenu1->Add(Opciones1);
    Seleccionartodo1 = item(QStringLiteral("Seleccionartodo1"), QStringLiteral("Seleccionar todo"),
                            &TfGENESELE::Seleccionartodo1Click);
    Deseleccionartodo1 = item(QStringLiteral("Deseleccionartodo1"), QStringLiteral("Deseleccionar todo"),
                              &TfGENESELE::Deseleccionartodo1Click);
    Invertirlaseleccion1 = item(QStringLiteral("Invertirlaseleccion1"), QStringLiteral("Invertir la selección"),
                                &TfGENESELE::Invertirlaseleccion1Click);
    auto *separador = item(QStringLiteral("N1"), QStringLiteral("-"), nullptr);
    Restaurarlaseleccioninicial1 =
        item(QStringLiteral("Restaurarlaseleccioninicial1"), QStringLiteral("Restaurar la selección inicial"),
             &TfGENESELE::Restaurarlaseleccioninicial1Click);
    for (TMenuItem *m :
         {Seleccionartodo1, Deseleccionartodo1, Invertirlaseleccion1, separador, Restaurarlaseleccioninicial1})
        Opciones1->Add(m);

    PanelControl = Add<TPanel>(this, QStringLiteral("PanelControl"), TAlign::alBottom, [](TPanel &p) {
        p.SetHeight(33);
        p.SetBevelOuter(TBevelCut::bvNone);
    });
    Panel1 = Add<TPanel>(PanelControl, QStringLiteral("Panel1"), {45, 0, 160, 33},
                         [](TPanel &p) { p.SetBevelOuter(TBevelCut::bvNone); });
    pbAceptar = Add<TButton>(Panel1, QStringLiteral("pbAceptar"), {2, 4, 75, 25}, [](TButton &b) {
        b.SetCaption(QStringLiteral("&Aceptar"));
        b.SetHint(QStringLiteral("Aceptar los datos actuales"));
        b.SetModalResult(mrOk);
        b.SetDefault(true);
    });
    pbCancelar = Add<TButton>(Panel1, QStringLiteral("pbCancelar"), {81, 4, 75, 25}, [](TButton &b) {
        b.SetCaption(QStringLiteral("&Cancelar"));
        b.SetHint(QStringLiteral("Abandonar sin modificar la selección"));
        b.SetModalResult(mrCancel);
        b.SetCancel(true);
    });
    P1 = Add<TPanel>(this, QStringLiteral("P1"), TAlign::alClient,
                     [](TPanel &p) { p.SetBevelOuter(TBevelCut::bvNone); });
    Descripcion = Add<TLabel>(P1, QStringLiteral("Descripcion"), TAlign::alTop, [](TLabel &l) { l.SetWordWrap(true); });
    ListBox1 = Add<TListBox>(P1, QStringLiteral("ListBox1"), TAlign::alClient, [](TListBox &l) {
        QFont f = l.font();
        f.setBold(true);
        l.setFont(f);
    });
    ListBox1->SetOnDblClick([this](TComponent *Sender) { ListBox1DblClick(Sender); });

    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
    SetOnShow([this](TComponent *Sender) { FormShow(Sender); });
    SetOnClose([this](TComponent *Sender, TCloseAction &Action) { FormClose(Sender, Action); });
    SetOnKeyDown([this](TComponent *, Word &Key, TShiftState Shift) {
        ServiciosFormularios().FormKeyDownStandard(*this, Key, Shift);
    });
    SetOnKeyPress([this](TComponent *, QChar &Key) { ServiciosFormularios().FormKeyPressStandard(*this, Key); });
}

void TfGENESELE::FormCreate(TComponent *)
{
    ColocarDialogo(*this, GeometriaSeleccion);
    ServiciosFormularios().ConfigurarForm(*this, {});
    Panel1->move((PanelControl->width() - Panel1->width()) / 2, Panel1->y());
}

void TfGENESELE::Cargar(const QStringList &Opciones, bool Multiple)
{
    ListBox1->SetMultiSelect(Multiple);
    QStringList textos;
    QList<int> marcadas;
    for (const QString &opcion : Opciones) {
        const qsizetype estrella = opcion.indexOf(QLatin1Char('*'));
        if (estrella >= 0)
            marcadas.append(int(textos.size()));
        textos.append(estrella >= 0 ? QString(opcion).remove(estrella, 1) : opcion);
    }
    ListBox1->SetItems(textos);
    ListBox1->clearSelection();
    for (int indice : marcadas) {
        if (!Multiple)
            ListBox1->clearSelection();
        ListBox1->SetSelected(indice, true);
        ListBox1->setCurrentRow(indice, QItemSelectionModel::NoUpdate);
    }
}

QStringList TfGENESELE::Seleccionadas() const
{
    QStringList seleccion;
    for (int i = 0; i < ListBox1->Count(); ++i)
        if (ListBox1->Selected(i))
            seleccion.append(ListBox1->item(i)->text());
    return seleccion;
}

void TfGENESELE::FormShow(TComponent *)
{
    SeleccionOriginal.clear();
    for (int i = 0; i < ListBox1->Count(); ++i)
        if (ListBox1->Selected(i))
            SeleccionOriginal += QLatin1Char('\'') + QString::number(i) + QLatin1Char('\'');
    pbAceptar->SetFocus();
    ServiciosFormularios().SetInternacionalizacion(*this);
    const QString texto = Descripcion->Caption();
    Descripcion->SetCaption({});
    Descripcion->SetCaption(texto);
    Descripcion->SetVisible(!texto.isEmpty());
    Panel1->move((PanelControl->width() - Panel1->width()) / 2, Panel1->y());
}

void TfGENESELE::FormClose(TComponent *, TCloseAction &)
{
    GeometriaSeleccion = GeometriaActual(*this);
}

void TfGENESELE::ListBox1DblClick(TComponent *)
{
    SetModalResult(mrOk);
}

void TfGENESELE::Seleccionartodo1Click(TComponent *)
{
    for (int i = 0; i < ListBox1->Count(); ++i)
        ListBox1->SetSelected(i, true);
}

void TfGENESELE::Deseleccionartodo1Click(TComponent *)
{
    ListBox1->clearSelection();
}

void TfGENESELE::Invertirlaseleccion1Click(TComponent *)
{
    for (int i = 0; i < ListBox1->Count(); ++i)
        ListBox1->SetSelected(i, !ListBox1->Selected(i));
}

void TfGENESELE::Restaurarlaseleccioninicial1Click(TComponent *)
{
    ListBox1->clearSelection();
    for (int i = 0; i < ListBox1->Count(); ++i)
        if (SeleccionOriginal.contains(QLatin1Char('\'') + QString::number(i) + QLatin1Char('\'')))
            ListBox1->SetSelected(i, true);
}

} // namespace qvn
