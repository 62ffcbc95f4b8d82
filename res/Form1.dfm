object Form1: TForm1
  Left = 192
  Top = 114
  Width = 696
  Height = 376
  Caption = 'Corvane'
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OnClose = FormClose
  OnCreate = FormCreate
  OnMouseMove = FormMouseMove
  object Label1: TLabel
    Left = 104
    Top = 328
    Width = 32
    Height = 13
    Caption = 'Label1'
  end
  object Label2: TLabel
    Left = 40
    Top = 248
    Width = 32
    Height = 13
    Caption = 'Label2'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clFuchsia
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = []
    ParentFont = False
  end
  object Label3: TLabel
    Left = 40
    Top = 264
    Width = 32
    Height = 13
    Caption = 'Label3'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clBlue
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = []
    ParentFont = False
  end
  object Label4: TLabel
    Left = 40
    Top = 280
    Width = 32
    Height = 13
    Caption = 'Label4'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clGreen
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = []
    ParentFont = False
  end
  object Label5: TLabel
    Left = 40
    Top = 296
    Width = 32
    Height = 13
    Caption = 'Label5'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clRed
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = []
    ParentFont = False
  end
  object Label6: TLabel
    Left = 416
    Top = 304
    Width = 32
    Height = 13
    Caption = 'Label6'
  end
  object btnCopy: TButton
    Left = 272
    Top = 296
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Copy'
    Enabled = False
    TabOrder = 0
  end
  object Edit1: TEdit
    Left = 464
    Top = 88
    Width = 121
    Height = 21
    Enabled = False
    TabOrder = 1
  end
  object Memo1: TMemo
    Left = 8
    Top = 8
    Width = 377
    Height = 105
    Enabled = False
    ReadOnly = True
    TabOrder = 2
  end
end
