<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fa" sourcelanguage="fa">
<context>
    <name>ChartPanel</name>
    <message>
        <source>لطفا صبر کنید...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ChildLock</name>
    <message>
        <source>قفل کودک فعال شد.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>قفل کودک فعال است.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>قفل کودک را 3 ثانیه نگه دارید تا باز شود...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>قفل کودک غیرفعال شد.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ExitPanel</name>
    <message>
        <source>خدانگهدار</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>پلورین هر شب یک قصه یا ترانه جدید داره، زودی به ما سر بزن!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>باشه، حتما</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Game</name>
    <message>
        <source>صفحه من</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>دانلودها</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>دسته‌ها</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>خانه</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HomeDialogs</name>
    <message>
        <source>از ثبت نظر شما سپاسگزاریم</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HomePage</name>
    <message>
        <source>راهنما</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>برای دیدن لیست کامل &quot;%1&quot;، این گزینه را انتخاب کنید!</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>InstagramPanel</name>
    <message>
        <source>اینستاگرام</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>برو به اینستاگرام پلورین</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>صفحه اینستاگرام پلورین رو دنبال کنید تا زودتر از بقیه ترانه‌ها و قصه‌های جدید رو ببینین!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>صفحه اینستاگرام پلورین کلی نکته مشاوره در مورد کودک دلبندتون داره!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>از طریق صفحه اینستاگرام پلورین مستقیم و سریع با تیم پشتیبانی ارتباط برقرار کنید!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>به صفحه اینستاگرام پلورین برید و با بقیه پلورینی‌ها ارتباط برقرار کنید!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>به صفحه اینستاگرام پلورین برید و عکس کوچولوتون رو به همه پلورینی‌ها نشون بدین!</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ItemFlow</name>
    <message>
        <source>این مورد باز نمی‌شه!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>جای خالی گوشی کافی نیست!</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ItemPanel</name>
    <message>
        <source>لطفا صبر کنید تا دانلود کامل شود.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> (توجه: دانلود فقط در اولین پخش و به صورت نیم بها انجام می‌شود)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>راهنما</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>برای دیدن &quot;%1&quot;، این کلید را انتخاب کنید!</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ItemTraits</name>
    <message>
        <source>قصه</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ترانه</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>لالایی</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>نوزاد</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>بازی</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LikePanel</name>
    <message>
        <source>نظر شما</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>نه</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>آره، خیلی</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>نظر خودتون رو اینجا تایپ کنید...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ثبت نظر</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>پلورین شما رو خیلی دوست داره، شما هم پلورین رو دوست دارین؟</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>این ترانه زیبا رو دوست داشتین؟</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>این قصه قشنگ رو دوست داشتین؟</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>این لالایی ناز رو دوست داشتین؟</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>این بازی قشنگ رو دوست داشتین؟</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>این برنامه قشنگ رو دوست داشتین؟</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Main</name>
    <message>
        <source>Pelorin</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NoInternetPanel</name>
    <message>
        <source>خطا</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>اتصال اینترنت رو بررسی کنین!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>بررسی مجدد</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>در حال بررسی اتصال...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>هنوز وصل نشد؛ دوباره امتحان کنین.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Player</name>
    <message>
        <source>لطفا صبر کنید...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PlayerHint</name>
    <message>
        <source>اشیایی که چشمک می‌زنند را انتخاب کنید تا واکنش جذاب آن‌ها را ببینید!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>در صورت نیاز، از اینجا می‌توانید قفل کودک رو فعال کنید!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>برای قطع/وصل صدا یا فعال/غیرفعال کردن تکرار، این گزینه را انتخاب کنید!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>با تایمر می‌توانید به صورت خودکار بعد از مدت مشخصی پخش را متوقف کنید!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>راهنما</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ServiceClients</name>
    <message>
        <source>پلورین</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SettingsPanel</name>
    <message>
        <source>تنظیمات</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>صدا</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>وصل</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>قطع</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>تکرار</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>فعال</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>غیرفعال</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>تمامی حقوق این نرم‌افزار برای پلورین محفوظ است.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>نگارش %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TimerPanel</name>
    <message>
        <source>تایمر</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ساعت</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>دقیقه</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TitleBar</name>
    <message>
        <source>همه</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UpdatePanel</name>
    <message>
        <source>آره، حتما</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>فعلا نه</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>بروزرسانی مهم</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>بروزرسانی</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>لطفا پلورین خودتون رو بروزرسانی کنین!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>نسخه جدید پلورین منتشر شد. می‌خواین بروزرسانی کنین؟</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
