<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- For the tests only: a few of the application's texts mapped to markers, in a language the
     application has no translation for. -->
<TS version="2.1" language="eo" sourcelanguage="fa">
<context>
    <name>ExitPanel</name>
    <message>
        <source>خدانگهدار</source>
        <translation>marker: goodbye</translation>
    </message>
</context>
<context>
    <name>UpdatePanel</name>
    <message>
        <source>بروزرسانی</source>
        <translation>marker: update</translation>
    </message>
</context>
<context>
    <name>ItemTraits</name>
    <message>
        <source>قصه</source>
        <translation>marker: story</translation>
    </message>
</context>
</TS>
