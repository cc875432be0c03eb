<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fa" sourcelanguage="fa">
<context>
    <name>ChartPanel</name>
    <message>
        <location filename="../src/elements/panels/ChartPanel.qml" line="+101"/>
        <source>لطفا صبر کنید...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ChildLock</name>
    <message>
        <location filename="../src/elements/ChildLock.cpp" line="+13"/>
        <source>قفل کودک فعال شد.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>قفل کودک فعال است.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>قفل کودک را 3 ثانیه نگه دارید تا باز شود...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>قفل کودک غیرفعال شد.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ExitPanel</name>
    <message>
        <location filename="../src/elements/panels/ExitPanel.qml" line="+11"/>
        <source>خدانگهدار</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>پلورین هر شب یک قصه یا ترانه جدید داره، زودی به ما سر بزن!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>باشه، حتما</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Game</name>
    <message>
        <location filename="../src/elements/Game.cpp" line="+47"/>
        <source>صفحه من</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>دانلودها</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>دسته‌ها</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>خانه</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HomePage</name>
    <message>
        <location filename="../src/elements/home/HomePage.cpp" line="+143"/>
        <source>راهنما</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>برای دیدن لیست کامل &quot;%1&quot;، این گزینه را انتخاب کنید!</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HomePanelScreen</name>
    <message>
        <location filename="../src/elements/panelscreens/HomePanelScreen.cpp" line="+190"/>
        <source>از ثبت نظر شما سپاسگزاریم</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>InstagramPanel</name>
    <message>
        <location filename="../src/elements/panels/InstagramPanel.qml" line="+12"/>
        <source>اینستاگرام</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+15"/>
        <source>برو به اینستاگرام پلورین</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../src/elements/panels/InstagramPanel.cpp" line="+29"/>
        <source>صفحه اینستاگرام پلورین رو دنبال کنید تا زودتر از بقیه ترانه‌ها و قصه‌های جدید رو ببینین!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>صفحه اینستاگرام پلورین کلی نکته مشاوره در مورد کودک دلبندتون داره!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>از طریق صفحه اینستاگرام پلورین مستقیم و سریع با تیم پشتیبانی ارتباط برقرار کنید!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>به صفحه اینستاگرام پلورین برید و با بقیه پلورینی‌ها ارتباط برقرار کنید!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>به صفحه اینستاگرام پلورین برید و عکس کوچولوتون رو به همه پلورینی‌ها نشون بدین!</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ItemPanel</name>
    <message>
        <location filename="../src/elements/panels/ItemPanel.cpp" line="+54"/>
        <source>لطفا صبر کنید تا دانلود کامل شود.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source> (توجه: دانلود فقط در اولین پخش و به صورت نیم بها انجام می‌شود)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+54"/>
        <source>راهنما</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>برای دیدن &quot;%1&quot;، این کلید را انتخاب کنید!</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LikePanel</name>
    <message>
        <location filename="../src/elements/panels/LikePanel.qml" line="+11"/>
        <source>نظر شما</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+16"/>
        <source>نه</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>آره، خیلی</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+29"/>
        <source>نظر خودتون رو اینجا تایپ کنید...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+12"/>
        <source>ثبت نظر</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../src/elements/panels/LikePanel.cpp" line="+17"/>
        <source>پلورین شما رو خیلی دوست داره، شما هم پلورین رو دوست دارین؟</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>این ترانه زیبا رو دوست داشتین؟</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>این قصه قشنگ رو دوست داشتین؟</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>این لالایی ناز رو دوست داشتین؟</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>این بازی قشنگ رو دوست داشتین؟</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>این برنامه قشنگ رو دوست داشتین؟</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Main</name>
    <message>
        <location filename="../src/Main.qml" line="+12"/>
        <source>Pelorin</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MyEvent</name>
    <message>
        <location filename="../src/core/events/MyEvent.cpp" line="+11"/>
        <source>قصه</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>ترانه</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>لالایی</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>نوزاد</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>بازی</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NoInternetPanel</name>
    <message>
        <location filename="../src/elements/panels/NoInternetPanel.qml" line="+12"/>
        <source>خطا</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+17"/>
        <source>اتصال اینترنت رو بررسی کنین!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+19"/>
        <source>بررسی مجدد</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Player</name>
    <message>
        <location filename="../src/elements/Player.cpp" line="+154"/>
        <source>لطفا صبر کنید...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+195"/>
        <source>اشیایی که چشمک می‌زنند را انتخاب کنید تا واکنش جذاب آن‌ها را ببینید!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>در صورت نیاز، از اینجا می‌توانید قفل کودک رو فعال کنید!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>برای قطع/وصل صدا یا فعال/غیرفعال کردن تکرار، این گزینه را انتخاب کنید!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>با تایمر می‌توانید به صورت خودکار بعد از مدت مشخصی پخش را متوقف کنید!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <location line="+6"/>
        <source>راهنما</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ServiceClients</name>
    <message>
        <location filename="../src/core/ServiceClients.cpp" line="+55"/>
        <source>پلورین</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SettingsPanel</name>
    <message>
        <location filename="../src/elements/panels/SettingsPanel.qml" line="+10"/>
        <source>تنظیمات</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+50"/>
        <source>صدا</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>وصل</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>قطع</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>تکرار</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>فعال</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>غیرفعال</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+14"/>
        <source>تمامی حقوق این نرم‌افزار برای پلورین محفوظ است.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../src/elements/panels/SettingsPanel.cpp" line="+33"/>
        <source>نگارش %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TimerPanel</name>
    <message>
        <location filename="../src/elements/panels/TimerPanel.qml" line="+12"/>
        <source>تایمر</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+46"/>
        <source>ساعت</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>دقیقه</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TitleBar</name>
    <message>
        <location filename="../src/elements/home/TitleBar.qml" line="+39"/>
        <source>همه</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UpdatePanel</name>
    <message>
        <location filename="../src/elements/panels/UpdatePanel.qml" line="+27"/>
        <location line="+10"/>
        <source>آره، حتما</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-1"/>
        <source>فعلا نه</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../src/elements/panels/UpdatePanel.cpp" line="+14"/>
        <source>بروزرسانی مهم</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>بروزرسانی</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>لطفا پلورین خودتون رو بروزرسانی کنین!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>نسخه جدید پلورین منتشر شد. می‌خواین بروزرسانی کنین؟</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
