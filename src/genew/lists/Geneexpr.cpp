#include "Geneexpr.h"

#include <genew/data/Formulas.h>
#include <genew/data/Mensajes.h>
#include <genew/dialogs/ServiciosFormularios.h>

#include <QKeyEvent>
#include <QTextCursor>

namespace qvn {

const TMetaClass &TfGENEEXPR::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfGENEEXPR"), &TForm::StaticMetaClass())
                                       .Method(QStringLiteral("FormShow"), &TfGENEEXPR::FormShow)
                                       .Method(QStringLiteral("InsertarTexto"), &TfGENEEXPR::InsertarTexto)
                                       .Method(QStringLiteral("pbLimpiarClick"), &TfGENEEXPR::pbLimpiarClick)
                                       .Method(QStringLiteral("pbDeshacerClick"), &TfGENEEXPR::pbDeshacerClick)
                                       .Method(QStringLiteral("pbValidarClick"), &TfGENEEXPR::pbValidarClick)
                                       .Method(QStringLiteral("pbAceptarClick"), &TfGENEEXPR::pbAceptarClick);
    return meta;
}

TfGENEEXPR::TfGENEEXPR(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fGENEEXPR"))
{
    SetCaption(QStringLiteral("Generador de Expresiones"));
    SetClientSize(470, 300);
    SetKeyPreview(true);
    SetPosition(TPosition::poMainFormCenter);
    auto boton = [this](QWidget *Padre, const QString &Nombre, const QString &Caption, TBounds Limites) {
        return Add<TButton>(Padre, Nombre, Limites, [&](TButton &b) { b.SetCaption(Caption); });
    };
    pbLimpiar = boton(this, QStringLiteral("pbLimpiar"), QStringLiteral("&Limpiar"), {8, 6, 75, 25});
    pbDeshacer = boton(this, QStringLiteral("pbDeshacer"), QStringLiteral("&Deshacer"), {88, 6, 75, 25});
    pbValidar = boton(this, QStringLiteral("pbValidar"), QStringLiteral("Vali&dar"), {168, 6, 75, 25});
    LabelExpresion = Add<TLabel>(this, QStringLiteral("LabelExpresion"), {8, 38, 300, 16},
                                 [](TLabel &l) { l.SetCaption(QStringLiteral("Introduzca la Expresión:")); });
    MemoExpresion = Add<TMemo>(this, QStringLiteral("MemoExpresion"), {8, 56, 454, 110});
    GrupoOperadores = Add<TGroupBox>(this, QStringLiteral("GrupoOperadores"), {8, 172, 454, 84}, [](TGroupBox &g) {
        g.SetCaption(QStringLiteral("Inserte Operadores y Operaciones: "));
    });
    ComboVariables = Add<TComboBox>(GrupoOperadores, QStringLiteral("ComboVariables"), {8, 22, 250, 22},
                                    [](TComboBox &c) { c.SetStyle(TComboBoxStyle::csDropDownList); });
    pb_Agregar = boton(GrupoOperadores, QStringLiteral("pb_Agregar"), QStringLiteral("&Agregar"), {264, 20, 75, 25});
    pb_Sumar = boton(GrupoOperadores, QStringLiteral("pb_Sumar"), QStringLiteral("+"), {8, 52, 30, 25});
    pb_Restar = boton(GrupoOperadores, QStringLiteral("pb_Restar"), QStringLiteral("-"), {42, 52, 30, 25});
    pb_Multiplicar = boton(GrupoOperadores, QStringLiteral("pb_Multiplicar"), QStringLiteral("*"), {76, 52, 30, 25});
    pb_Dividir = boton(GrupoOperadores, QStringLiteral("pb_Dividir"), QStringLiteral("/"), {110, 52, 30, 25});
    pb_ParentesisIzq =
        boton(GrupoOperadores, QStringLiteral("pb_ParentesisIzq"), QStringLiteral("("), {144, 52, 30, 25});
    pb_ParentesisDer =
        boton(GrupoOperadores, QStringLiteral("pb_ParentesisDer"), QStringLiteral(")"), {178, 52, 30, 25});
    pbAceptar = boton(this, QStringLiteral("pbAceptar"), QStringLiteral("&Aceptar"), {156, 266, 75, 25});
    pbAceptar->SetModalResult(mrOk);
    pbCancelar = boton(this, QStringLiteral("pbCancelar"), QStringLiteral("&Cancelar"), {238, 266, 75, 25});
    pbCancelar->SetModalResult(mrCancel);
    pbCancelar->SetCancel(true);
    for (TButton *b : {pb_Agregar, pb_Sumar, pb_Restar, pb_Multiplicar, pb_Dividir, pb_ParentesisIzq, pb_ParentesisDer})
        b->SetOnClick([this](TComponent *Sender) { InsertarTexto(Sender); });
    pbLimpiar->SetOnClick([this](TComponent *Sender) { pbLimpiarClick(Sender); });
    pbDeshacer->SetOnClick([this](TComponent *Sender) { pbDeshacerClick(Sender); });
    pbValidar->SetOnClick([this](TComponent *Sender) { pbValidarClick(Sender); });
    pbAceptar->SetOnClick([this](TComponent *Sender) { pbAceptarClick(Sender); });
    MemoExpresion->installEventFilter(this);
    SetOnShow([this](TComponent *Sender) { FormShow(Sender); });
    SetOnCreate([this](TComponent *) {
        ServiciosFormularios().ConfigurarForm(*this, {});
        ServiciosFormularios().SetInternacionalizacion(*this);
    });
}

void TfGENEEXPR::FormShow(TComponent *)
{
    ComboVariables->SetItems(ListaVariables);
    ComboVariables->SetItemIndex(ListaVariables.isEmpty() ? -1 : 0);
}

QString TfGENEEXPR::FormulaSinSaltos() const
{
    QString formula = MemoExpresion->Text();
    return formula.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
}

void TfGENEEXPR::InsertarTexto(TComponent *Sender)
{
    const QString texto = Sender == pb_Agregar ? ComboVariables->Text() : static_cast<TButton *>(Sender)->Caption();
    QTextCursor cursor = MemoExpresion->textCursor();
    UltimoTextoInsertado = texto;
    Posicion = cursor.position();
    cursor.insertText(texto);
    MemoExpresion->setTextCursor(cursor);
}

void TfGENEEXPR::MemoExpresionKeyPress(TComponent *, QChar &)
{
    UltimoTextoInsertado.clear();
}

bool TfGENEEXPR::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == MemoExpresion && Event->type() == QEvent::KeyPress &&
        !static_cast<QKeyEvent *>(Event)->text().isEmpty()) {
        QChar tecla = static_cast<QKeyEvent *>(Event)->text().at(0);
        MemoExpresionKeyPress(MemoExpresion, tecla);
    }
    return TForm::eventFilter(Watched, Event);
}

void TfGENEEXPR::pbDeshacerClick(TComponent *)
{
    if (UltimoTextoInsertado.isEmpty()) {
        MemoExpresion->undo();
        return;
    }
    QTextCursor cursor = MemoExpresion->textCursor();
    cursor.setPosition(Posicion);
    cursor.setPosition(Posicion + int(UltimoTextoInsertado.size()), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    MemoExpresion->setTextCursor(cursor);
    UltimoTextoInsertado.clear();
}

void TfGENEEXPR::pbLimpiarClick(TComponent *)
{
    MemoExpresion->clear();
}

void TfGENEEXPR::pbValidarClick(TComponent *)
{
    const QString formula = FormulaSinSaltos();
    QStringList valores;
    for (int k = 1; k < ListaVariables.size(); ++k)
        valores.append(ListaVariables[k] + QLatin1Char('=') + QString::number(k));
    bool valida = false;
    EvaluarFormula(formula, valores, &valida);
    if (!valida) {
        Expresion.clear();
        MensajeAviso(QStringLiteral("¡La expresión contiene errores!"));
    } else {
        Expresion = formula;
        MensajeInformacion(QStringLiteral("No hay errores"));
    }
}

void TfGENEEXPR::pbAceptarClick(TComponent *)
{
    Expresion = FormulaSinSaltos();
}

} // namespace qvn
